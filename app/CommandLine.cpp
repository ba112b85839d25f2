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

#include "app/PictureFile.h"
#include "capture/Capture.h"
#include "platform/core/App.h"
#include "platform/core/EventPump.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/ScreenGrabber.h"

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
    QString file;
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
                          "when the name ends in .png, JPEG for .jpg or .jpeg. - writes PNG to "
                          "standard output."),
                       tr("FILE")),
          m_delay(QStringLiteral("delay"), tr("Waits SECONDS (0 to 86400) before the grab."),
                  tr("SECONDS")) {
        m_parser.setApplicationDescription(
            tr("Captures the screen. Without arguments it opens its window; with --full-screen "
               "it writes the whole screen to a file without showing one."));
        m_parser.addOptions({m_help, m_version, m_fullScreen, m_delay});
    }

    // Reads the arguments; what they ask for happens in run(), once the application object
    // is made.
    void parse(const QStringList& arguments) { m_parsed = m_parser.parse(arguments); }

    // Whether run() is going to grab the screen.
    bool grabs() const { return m_parsed && !m_parser.isSet(m_help) && !m_parser.isSet(m_version); }

    int run() {
        if (!m_parsed) return usageError(m_parser.errorText());
        if (m_parser.isSet(m_help)) {
            print(stdout, m_parser.helpText());
            return kExitDone;
        }
        if (m_parser.isSet(m_version)) {
            print(stdout, QCoreApplication::applicationName() + u' ' +
                              QCoreApplication::applicationVersion() + u'\n');
            return kExitDone;
        }
        const std::optional<Request> request = checkedRequest();
        if (!request) return kExitUsage;
        return grabAndWrite(*request);
    }

private:
    std::optional<Request> checkedRequest() {
        if (!m_parser.positionalArguments().isEmpty()) {
            usageError(tr("Unexpected argument '%1'.").arg(m_parser.positionalArguments().first()));
            return std::nullopt;
        }
        const QStringList files = m_parser.values(m_fullScreen);
        if (files.isEmpty()) {
            usageError(tr("Nothing to do: give --full-screen FILE."));
            return std::nullopt;
        }
        if (files.size() > 1 || files.first().isEmpty() || !isPictureFileName(files.first())) {
            usageError(files.size() > 1
                           ? tr("--full-screen is given more than once.")
                           : tr("Cannot tell the file type of '%1': end the name in .png, "
                                ".jpg or .jpeg, or give - for standard output.")
                                 .arg(files.first()));
            return std::nullopt;
        }
        Request request{files.first()};
        if (m_parser.isSet(m_delay)) {
            bool isNumber = false;
            const QString text = m_parser.values(m_delay).last();
            request.delaySeconds = QLocale::c().toDouble(text, &isNumber);
            if (!isNumber || !std::isfinite(request.delaySeconds) || request.delaySeconds < 0 ||
                request.delaySeconds > kLongestDelaySeconds) {
                usageError(tr("Bad delay '%1': give seconds from 0 to 86400.").arg(text));
                return std::nullopt;
            }
        }
        return request;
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

    static int grabAndWrite(const Request& request) {
        std::unique_ptr<platform::ScreenGrabber> grabber;
        const QByteArray display = qgetenv("DISPLAY");
        try {
            if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                grabber = platform::makeScreenGrabber();
            else if (!display.isEmpty())
                grabber = platform::makeScreenGrabberForDisplay(display);
            else
                return failure(tr("cannot grab the screen: no display (DISPLAY is not set)"));
        } catch (const platform::PlatformError&) {
            return failure(
                tr("cannot grab the screen: no display at '%1'").arg(QString::fromLocal8Bit(display)));
        }
        // The display is open before the wait, so a missing one shows at once.
        if (request.delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(request.delaySeconds));

        capture::Capture capture(*grabber);
        platform::PictureObject picture;
        try {
            const QSize size = grabber->DesktopSize();
            picture = capture.GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0,
                                              size.width(), size.height());
        } catch (const platform::PlatformError&) {
        }
        if (picture.isEmpty()) return failure(tr("cannot grab the screen"));
        try {
            writePictureFile(picture, request.file);
        } catch (const platform::PlatformError& error) {
            return failure(QString::fromStdString(error.what()));
        }
        return kExitDone;
    }

    QCommandLineParser m_parser;
    bool m_parsed = false;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_fullScreen;
    QCommandLineOption m_delay;
};

}  // namespace

int runCommandLine(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Morrowick"));
    QCoreApplication::setApplicationVersion(versionText());
    platform::chooseEventDispatcher();
    CommandLine commandLine;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    commandLine.parse(arguments);
    // An X display is grabbed on a connection of our own, so Qt needs no display and
    // starts none of its GUI side. In a Wayland session the desktop's portal takes the
    // picture, and that goes through Qt's GUI side.
    std::unique_ptr<QCoreApplication> application;
    if (commandLine.grabs() && platform::inWaylandSession())
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    return commandLine.run();
}

}  // namespace app
