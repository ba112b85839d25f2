/*
 * Turns the program's arguments into one screen capture and an exit status. The arguments are
 * parsed and checked before a display is opened, and sound ones become a Request. grabAndHandOn()
 * then opens the display, makes the application object, waits, grabs and cuts the picture, and
 * handOn() writes it to a file, the clipboard or both. The kind of application object depends on
 * the request, so parsing works on a plain list of texts before one exists. Whatever goes wrong
 * ends in a message on standard error and a usage or failure status.
 */
#include "app/CommandLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "app/RegionCapture.h"
#include "capture/Capture.h"
#include "output/PictureFile.h"
#include "platform/core/App.h"
#include "platform/core/DisplayBackends.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/EventPump.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/PlatformError.h"
#include "platform/core/RegionChoiceLock.h"
#include "platform/core/Screen.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/toolkit/Clipboard.h"
#include "settings/LastRegion.h"

namespace app {

namespace {

// Makes 86400. The help text of --delay and the message for a bad delay spell that number out, so
// they must change together with it.
constexpr double kLongestDelaySeconds = 24 * 60 * 60;

QString versionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(platform::App::Major())
        .arg(platform::App::Minor())
        .arg(platform::App::Revision());
}

void print(std::FILE* stream, const QString& text) {
    // The text is converted to the locale's encoding; the temporary bytes live until fputs() has
    // returned.
    std::fputs(text.toLocal8Bit().constData(), stream);
    // Flushed at once, so the text does not linger in a buffer when the stream is a pipe or a
    // file.
    std::fflush(stream);
}

// Which part of the screen a request takes.
enum class Region { WholeScreen, Dragged, Last, ActiveWindow };

// What the arguments ask for, once they have been found sound.
struct Request {
    // The default counts: --clipboard alone names no region and so takes the whole screen.
    Region region = Region::WholeScreen;
    QString file;  // empty: no file
    bool clipboard = false;
    double delaySeconds = 0;
};

class CommandLine {
    // Supplies tr() with its own translation context, as this class is no QObject.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    // --full-screen takes its FILE as the option's value, while the other region options are plain
    // flags whose file is a positional argument; checkedRequest() relies on that difference. Help
    // and version are ordinary options here, so run() decides when they are printed and with which
    // status.
    CommandLine()
        : m_help({QStringLiteral("h"), QStringLiteral("help")}, tr("Shows this help and ends.")),
          m_version({QStringLiteral("v"), QStringLiteral("version")},
                    tr("Shows the version and ends.")),
          m_fullScreen(QStringLiteral("full-screen"),
                       tr("Grabs the whole screen, every monitor, and writes it to FILE: PNG "
                          "when the name ends in .png, JPEG for .jpg or .jpeg, BMP otherwise. "
                          "- writes PNG to standard output."),
                       tr("FILE")),
          m_clipboard(QStringLiteral("clipboard"),
                      tr("Grabs the whole screen and puts it on the clipboard, where it stays "
                         "after the program has ended.")),
          m_delay(QStringLiteral("delay"), tr("Waits SECONDS (0 to 86400) before the grab."),
                  tr("SECONDS")),
          m_rectangle(QStringLiteral("rectangle"),
                      tr("Freezes the screen for a region to be dragged on it, and writes the "
                         "region to FILE (formats as --full-screen) or puts it on the clipboard "
                         "with --clipboard. Escape or a click without a drag cancels.")),
          m_lastRegion(QStringLiteral("last-region"),
                       tr("Captures the last region dragged on the frozen screen again, to FILE "
                          "or the clipboard.")),
          m_window(QStringLiteral("window"),
                   tr("Captures the active window with its frame, to FILE or the clipboard "
                      "(X11).")) {
        m_parser.setApplicationDescription(
            tr("Captures the screen. Without arguments it opens its window; with --full-screen "
               "or --clipboard it grabs the whole screen without showing one, with --rectangle, "
               "--last-region or --window a region or the active window."));
        m_parser.addOptions({m_help, m_version, m_fullScreen, m_clipboard, m_delay, m_rectangle,
                             m_lastRegion, m_window});
        m_parser.addPositionalArgument(
            QStringLiteral("FILE"),
            tr("Where --rectangle, --last-region or --window write the picture."),
            QStringLiteral("[FILE]"));
    }

    // Runs what the arguments ask for and returns the exit status. The application
    // object is made here, of the kind the request needs.
    int run(int& argc, char** argv, const platform::ClosedStandardStreams& closed) {
        // The arguments are decoded by hand, since QCoreApplication::arguments() needs an
        // application object and none exists yet.
        QStringList arguments;
        // Holds the index of the first bad argument, with 0 for none. The program's own name has
        // index 0, so a bad encoding there is not reported.
        int undecodable = 0;
        for (int i = 0; i < argc; ++i) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
            // Decoding puts U+FFFD in place of what is not text in the locale's encoding:
            // a file would be written under another name than the one given.
            if (undecodable == 0 && arguments.last().toLocal8Bit() != QByteArray(argv[i]))
                undecodable = i;
        }
        if (undecodable > 0) {
            // The help text in the usage message takes the program's name from the application's
            // arguments, so an application object must exist while it is built.
            const QCoreApplication application(argc, argv);
            return usageError(
                tr("Argument %1 is not valid text in the locale's encoding.").arg(undecodable));
        }
        // parse() only reports an error, where process() would print and end the program itself;
        // the exit status stays in this method's hands.
        const bool parsed = m_parser.parse(arguments);
        if (!parsed || m_parser.isSet(m_help) || m_parser.isSet(m_version)) {
            const QCoreApplication application(argc, argv);
            // A parse error goes first, so an unknown option next to --help gives the usage error.
            // With both --help and --version, the help is printed.
            if (!parsed) return usageError(m_parser.errorText());
            print(stdout, m_parser.isSet(m_help)
                              ? m_parser.helpText()
                              : QCoreApplication::applicationName() + u' ' +
                                    QCoreApplication::applicationVersion() + u'\n');
            return kExitDone;
        }
        const std::optional<Request> request = checkedRequest();
        if (!request) {
            const QCoreApplication application(argc, argv);
            return usageError(m_problem);
        }
        // Found out before a display is opened or a delay waited for. failure() needs only the
        // application's name, which is set already, so no application object is made here.
        if (request->file == QLatin1String("-") && closed.output)
            return failure(tr("cannot write to standard output: it is closed"));
        return grabAndHandOn(*request, argc, argv);
    }

private:
    std::optional<Request> checkedRequest() {
        // Holds one entry for each time the option was given, which is how a repeated
        // --full-screen is noticed below.
        const QStringList files = m_parser.values(m_fullScreen);
        Request request;
        request.clipboard = m_parser.isSet(m_clipboard);
        // Counts kinds of region, not options: --full-screen given twice is still one here and
        // gets its own message later.
        int regions = files.isEmpty() ? 0 : 1;
        for (const auto& [option, region] :
             {std::pair(&m_rectangle, Region::Dragged), std::pair(&m_lastRegion, Region::Last),
              std::pair(&m_window, Region::ActiveWindow)}) {
            if (!m_parser.isSet(*option)) continue;
            // With several regions the last in the list stays, but the count then exceeds one and
            // the request is refused.
            request.region = region;
            ++regions;
        }
        if (regions > 1)
            return refuse(
                tr("Give only one of --full-screen, --rectangle, --last-region and "
                   "--window."));
        const QStringList positional = m_parser.positionalArguments();
        // Only the region options take their file as an argument of its own.
        const qsizetype filesAllowed = request.region == Region::WholeScreen ? 0 : 1;
        // Names the first argument too many. For "--rectangle a.png b.png" one is allowed and
        // b.png is reported; for "--clipboard a.png" none is allowed and a.png is.
        if (positional.size() > filesAllowed)
            return refuse(tr("Unexpected argument '%1'.").arg(positional.at(filesAllowed)));
        if (request.region != Region::WholeScreen) {
            // value(0) gives an empty text when there is no positional argument, which means no
            // file; that is accepted only together with --clipboard.
            request.file = positional.value(0);
            if (request.file.isEmpty() && !request.clipboard)
                return refuse(tr("Nothing to do: give a FILE or --clipboard."));
        } else {
            if (files.isEmpty() && !request.clipboard)
                return refuse(tr("Nothing to do: give --full-screen FILE or --clipboard."));
            if (files.size() > 1) return refuse(tr("--full-screen is given more than once."));
            if (!files.isEmpty()) {
                request.file = files.first();
                // An empty name would be taken for "no file" by handOn(), and the picture would
                // not be written although a file was asked for.
                if (request.file.isEmpty()) return refuse(tr("--full-screen needs a file name."));
            }
        }
        if (m_parser.isSet(m_delay)) {
            bool isNumber = false;
            // The last of several delays counts: "--delay 5 --delay 2" waits two seconds.
            const QString text = m_parser.values(m_delay).last();
            // The C locale keeps the point as decimal sign whatever the user's language is, so
            // "1.5" means the same everywhere.
            request.delaySeconds = QLocale::c().toDouble(text, &isNumber);
            // The finite test is needed for "nan", which compares false with both bounds and would
            // otherwise pass them.
            if (!isNumber || !std::isfinite(request.delaySeconds) || request.delaySeconds < 0 ||
                request.delaySeconds > kLongestDelaySeconds)
                return refuse(tr("Bad delay '%1': give seconds from 0 to 86400.").arg(text));
        }
        return request;
    }

    // Keeps what is wrong with the arguments for the usage message.
    std::nullopt_t refuse(const QString& problem) {
        m_problem = problem;
        // Converts to an empty optional, so checkedRequest() can note the reason and leave in one
        // return statement.
        return std::nullopt;
    }

    // Needs an application object for the help text; the callers make one just before.
    int usageError(const QString& text) {
        print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + text +
                          QStringLiteral("\n\n") + m_parser.helpText());
        return kExitUsage;
    }

    // Prints the message without the help text, since the arguments were sound and only the work
    // failed.
    static int failure(const QString& text) {
        print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + text + u'\n');
        return kExitFailed;
    }

    static int grabAndHandOn(const Request& request, int& argc, char** argv) {
        // An X display is grabbed on a connection of our own, so Qt needs no display and
        // starts none of its GUI side unless the clipboard asks for it. In a Wayland
        // session the compositor's own screen copy or the desktop's portal takes the
        // picture on a connection of its own; the whole desktop as it gives it needs no GUI
        // side either, and nothing of ours is on the screen to wait for.
        const bool wayland = platform::inWaylandSession();
        // Refused before anything is opened. The active-window branch further down therefore runs
        // on X only, with a display name that is not empty.
        if (wayland && request.region == Region::ActiveWindow)
            return failure(
                tr("cannot capture the active window: Wayland lets no program see "
                   "the windows of others"));
        // Tells whether the chosen Wayland grab can do without Qt's GUI side, and so which
        // application object is made below. It is false on X, where the display is grabbed on a
        // separate connection anyway.
        const bool grabsWithoutQt = wayland && platform::grabsWithoutQt(platform::chosenGrab());
        const QByteArray display = qgetenv("DISPLAY");
        std::unique_ptr<platform::ScreenGrabber> grabber;
        if (!wayland) {
            if (display.isEmpty())
                return failure(tr("cannot grab the screen: no display (DISPLAY is not set)"));
            try {
                grabber = platform::makeScreenGrabberForDisplay(display);
            } catch (const platform::PlatformError&) {
                return failure(tr("cannot grab the screen: no display at '%1'")
                                   .arg(QString::fromLocal8Bit(display)));
            }
        }
        // The frozen screen is a window of the program's, as the main window's is.
        std::unique_ptr<platform::RegionChoiceLock> regionChoice;
        if (request.region == Region::Dragged) {
            // An empty result means that another choice is under way. The lock is kept in this
            // variable until the method returns, so it also covers the delay and the handing on.
            regionChoice = platform::RegionChoiceLock::take();
            if (!regionChoice)
                return failure(
                    tr("a region is being chosen on this display already (another frozen "
                       "screen is up)"));
            // Must come before the QApplication below, because Qt settles how it scales when the
            // GUI application starts.
            platform::Screen::chooseWholeScaleFactors();
        }
        // Takes the smallest kind that will do: widgets for the frozen screen, the GUI side for
        // the clipboard or a Wayland grab that needs Qt, the core alone otherwise. On X,
        // "--full-screen a.png" gets a QCoreApplication, and adding --clipboard makes it a
        // QGuiApplication.
        const std::unique_ptr<QCoreApplication> application =
            request.region == Region::Dragged ? std::make_unique<QApplication>(argc, argv)
            : (wayland && !grabsWithoutQt) || request.clipboard
                ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
        platform::keepDispatcherChoiceToThisProcess();
        // Waits for the application object, which this grab may need. From here on the grabber is
        // set in both kinds of session.
        if (wayland) grabber = platform::makeScreenGrabber();
        // The display is open before the wait, so a missing one shows at once.
        if (request.delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(request.delaySeconds));

        platform::PictureObject picture;
        if (request.region == Region::ActiveWindow) {
            try {
                // Asked after the delay, so the window that is active at the moment of the grab
                // counts, not the one the command was typed in.
                const std::optional<QRect> frame =
                    platform::makeActiveWindowBackend(display)->frameOnScreen();
                if (!frame)
                    return failure(
                        tr("cannot capture the active window: no window manager "
                           "names one, or it is not on the screen"));
                // Keeps the part on the desktop. A frame at x = -20 with a width of 500 becomes x
                // = 0 with a width of 480; a frame wholly outside becomes empty and is refused.
                const QRect onScreen =
                    frame->intersected(QRect(QPoint(0, 0), grabber->DesktopSize()));
                if (onScreen.isEmpty())
                    return failure(tr("cannot capture the active window: it lies off the screen"));
                capture::Capture capture(*grabber);
                // The rectangle is taken from the desktop window, so its position is in the
                // desktop's coordinates.
                picture = capture.GrabWindowImageOrThrow(grabber->GetDesktopWindow(), false,
                                                         onScreen.x(), onScreen.y(),
                                                         onScreen.width(), onScreen.height());
            } catch (const platform::PlatformError& error) {
                return failure(tr("cannot capture the active window: %1")
                                   .arg(QString::fromStdString(error.what())));
            }
            return handOn(picture, request);
        }
        // Asked before anything is grabbed: without a region there is nothing to wait for.
        std::optional<QRectF> lastRegion;
        if (request.region == Region::Last) {
            lastRegion = settings::ReadLastRegion();
            if (!lastRegion)
                return failure(
                    tr("no region to capture again: no region has been dragged on "
                       "the frozen screen yet"));
        }
        try {
            picture = capture::Capture(*grabber).GrabDesktopImageOrThrow();
        } catch (const platform::PlatformError& error) {
            return failure(
                tr("cannot grab the screen: %1").arg(QString::fromStdString(error.what())));
        }
        // A grab can also come back empty without an exception, and that counts as a failure too.
        if (picture.isEmpty()) return failure(tr("cannot grab the screen"));
        if (lastRegion) {
            const platform::DesktopLayout desktop = picture.desktop();
            // The remembered region is mapped through the layout of the picture just grabbed, so
            // the cut follows the desktop as it is now. A null image means that nothing of the
            // region is left on it.
            const QImage region = desktop.cut(picture.image(), desktop.toPicture(*lastRegion));
            if (region.isNull())
                return failure(tr("no region to capture again: the last one lies off the screen"));
            picture = platform::PictureObject(region);
        }
        if (request.region == Region::Dragged) {
            // The drag happens on the picture already taken, so what changes on the screen
            // meanwhile does not enter it. Cancelling gives no selection and ends with the failure
            // status.
            const std::optional<platform::PictureObject> selection = dragRegionOn(picture);
            if (!selection) return failure(tr("cancelled"));
            picture = *selection;
        }
        return handOn(picture, request);
    }

    // Writes the picture where the request says, and puts it on the clipboard.
    static int handOn(const platform::PictureObject& picture, const Request& request) {
        // The file comes first: if writing fails, the clipboard is left untouched. If the
        // clipboard fails afterwards, the file stays written and the status is still a failure.
        if (!request.file.isEmpty()) {
            try {
                output::writePictureFile(picture, request.file);
            } catch (const platform::PlatformError& error) {
                return failure(QString::fromStdString(error.what()));
            }
        }
        if (request.clipboard) {
            // Stays false when the call throws as well as when it reports failure, so one test
            // below covers both.
            bool kept = false;
            platform::skipOnFailure(
                [&] { kept = platform::Clipboard::SetDataKeptAfterExit(picture); });
            if (!kept) return failure(tr("cannot put the picture on the clipboard"));
        }
        return kExitDone;
    }

    QCommandLineParser m_parser;
    // Filled by refuse() and read by run() once checkedRequest() has come back empty.
    QString m_problem;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_fullScreen;
    QCommandLineOption m_clipboard;
    QCommandLineOption m_delay;
    QCommandLineOption m_rectangle;
    QCommandLineOption m_lastRegion;
    QCommandLineOption m_window;
};

}  // namespace

int runCommandLine(int argc, char** argv, const platform::ClosedStandardStreams& closed) {
    // Name and version are set before any application object exists, because failure() can print
    // the name without one.
    QCoreApplication::setApplicationName(QStringLiteral("Morrowick"));
    QCoreApplication::setApplicationVersion(versionText());
    // Has to precede every application object, since Qt creates its event dispatcher along with
    // it.
    platform::chooseEventDispatcher();
    return CommandLine().run(argc, argv, closed);
}

}  // namespace app
