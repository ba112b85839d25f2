#include "app/CommandLine.h"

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

#include "capture/Capture.h"
#include "output/PictureFile.h"
#include "platform/core/App.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/EventPump.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/grab/ScreenshotPortal.h"
#include "platform/toolkit/Clipboard.h"

namespace app {

namespace {

constexpr double kLongestDelaySeconds = 24 * 60 * 60;

QString versionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(platform::App::Major())
        .arg(platform::App::Minor())
        .arg(platform::App::Revision());
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// What the arguments ask for, once they have been found sound.
struct Request {
    QString file;  // empty: no file
    bool clipboard = false;
    double delaySeconds = 0;
};

class CommandLine {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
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
                  tr("SECONDS")) {
        m_parser.setApplicationDescription(
            tr("Captures the screen. Without arguments it opens its window; with --full-screen "
               "or --clipboard it grabs the whole screen without showing one."));
        m_parser.addOptions({m_help, m_version, m_fullScreen, m_clipboard, m_delay});
    }

    // Runs what the arguments ask for and returns the exit status. The application
    // object is made here, of the kind the request needs.
    int run(int& argc, char** argv, const platform::ClosedStandardStreams& closed) {
        QStringList arguments;
        int undecodable = 0;
        for (int i = 0; i < argc; ++i) {
            arguments.append(QString::fromLocal8Bit(argv[i]));
            // Decoding puts U+FFFD in place of what is not text in the locale's encoding:
            // a file would be written under another name than the one given.
            if (undecodable == 0 && arguments.last().toLocal8Bit() != QByteArray(argv[i]))
                undecodable = i;
        }
        if (undecodable > 0) {
            const QCoreApplication application(argc, argv);
            return usageError(
                tr("Argument %1 is not valid text in the locale's encoding.").arg(undecodable));
        }
        const bool parsed = m_parser.parse(arguments);
        if (!parsed || m_parser.isSet(m_help) || m_parser.isSet(m_version)) {
            const QCoreApplication application(argc, argv);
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
        if (request->file == QLatin1String("-") && closed.output)
            return failure(tr("cannot write to standard output: it is closed"));
        return grabAndHandOn(*request, argc, argv);
    }

private:
    std::optional<Request> checkedRequest() {
        if (!m_parser.positionalArguments().isEmpty())
            return refuse(
                tr("Unexpected argument '%1'.").arg(m_parser.positionalArguments().first()));
        const QStringList files = m_parser.values(m_fullScreen);
        Request request;
        request.clipboard = m_parser.isSet(m_clipboard);
        if (files.isEmpty() && !request.clipboard)
            return refuse(tr("Nothing to do: give --full-screen FILE or --clipboard."));
        if (files.size() > 1) return refuse(tr("--full-screen is given more than once."));
        if (!files.isEmpty()) {
            request.file = files.first();
            if (request.file.isEmpty()) return refuse(tr("--full-screen needs a file name."));
        }
        if (m_parser.isSet(m_delay)) {
            bool isNumber = false;
            const QString text = m_parser.values(m_delay).last();
            request.delaySeconds = QLocale::c().toDouble(text, &isNumber);
            if (!isNumber || !std::isfinite(request.delaySeconds) || request.delaySeconds < 0 ||
                request.delaySeconds > kLongestDelaySeconds)
                return refuse(tr("Bad delay '%1': give seconds from 0 to 86400.").arg(text));
        }
        return request;
    }

    // Keeps what is wrong with the arguments for the usage message.
    std::nullopt_t refuse(const QString& problem) {
        m_problem = problem;
        return std::nullopt;
    }

    int usageError(const QString& text) {
        print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + text +
                          QStringLiteral("\n\n") + m_parser.helpText());
        return kExitUsage;
    }

    static int failure(const QString& text) {
        print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + text + u'\n');
        return kExitFailed;
    }

    static int grabAndHandOn(const Request& request, int& argc, char** argv) {
        // An X display is grabbed on a connection of our own, so Qt needs no display and
        // starts none of its GUI side unless the clipboard asks for it. In a Wayland
        // session the desktop's portal takes the picture; the whole desktop as it gives
        // it needs no GUI side either, and nothing of ours is on the screen to wait for.
        const bool wayland = platform::inWaylandSession();
        const bool portalAlone = wayland && platform::automaticGrabIsPortal();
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
        const std::unique_ptr<QCoreApplication> application =
            (wayland && !portalAlone) || request.clipboard
                ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
        platform::keepDispatcherChoiceToThisProcess();
        if (wayland && !portalAlone) grabber = platform::makeScreenGrabber();
        // The display is open before the wait, so a missing one shows at once.
        if (request.delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(request.delaySeconds));

        platform::PictureObject picture;
        try {
            if (portalAlone) {
                picture = platform::PictureObject(platform::takePortalScreenshot());
            } else {
                capture::Capture capture(*grabber);
                const QSize size = grabber->DesktopSize();
                picture = capture.GrabWindowImageOrThrow(grabber->GetDesktopWindow(), false, 0, 0,
                                                         size.width(), size.height());
            }
        } catch (const platform::PlatformError& error) {
            return failure(
                tr("cannot grab the screen: %1").arg(QString::fromStdString(error.what())));
        }
        if (picture.isEmpty()) return failure(tr("cannot grab the screen"));
        if (!request.file.isEmpty()) {
            try {
                output::writePictureFile(picture, request.file);
            } catch (const platform::PlatformError& error) {
                return failure(QString::fromStdString(error.what()));
            }
        }
        if (request.clipboard) {
            try {
                platform::Clipboard::SetData(picture);
            } catch (const platform::PlatformError&) {
                return failure(tr("cannot put the picture on the clipboard"));
            }
            platform::Clipboard::keepAfterExit();
        }
        return kExitDone;
    }

    QCommandLineParser m_parser;
    QString m_problem;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_fullScreen;
    QCommandLineOption m_clipboard;
    QCommandLineOption m_delay;
};

}  // namespace

int runCommandLine(int argc, char** argv, const platform::ClosedStandardStreams& closed) {
    QCoreApplication::setApplicationName(QStringLiteral("Morrowick"));
    QCoreApplication::setApplicationVersion(versionText());
    platform::chooseEventDispatcher();
    return CommandLine().run(argc, argv, closed);
}

}  // namespace app
