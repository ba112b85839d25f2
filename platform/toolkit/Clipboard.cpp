#include "platform/toolkit/Clipboard.h"

#include <signal.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/core/DisplayBackends.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/PlatformError.h"
#include "platform/pictureio/BmpEncoder.h"
#include "platform/pictureio/PictureFiles.h"
#include "platform/toolkit/PictureMimeData.h"

namespace platform::Clipboard {

namespace {

// The serving mode's argument; the picture comes on standard input, so no path given on
// a command line is ever read or removed.
constexpr char kServeArgument[] = "--serve-clipboard";
// How long the exiting program waits for the serving process to take the clipboard.
constexpr std::chrono::milliseconds kHandOverTime(5000);
// How long it waits for a clipboard manager to save the picture; a manager that does not
// answer by then gets the picture from the serving process instead.
constexpr std::chrono::milliseconds kManagerAnswerTime(3000);
// How often a serving process looks whether the clipboard is still its own.
constexpr std::chrono::milliseconds kOwnerCheckInterval(1000);

QClipboard& clipboard() {
    if (!qGuiApp) throw PlatformError("No clipboard without an application object");
    return *QGuiApplication::clipboard();
}

// Sleeps in an event loop until Qt has handled another program's taking of the clipboard,
// which Qt does not always announce.
bool waitUntilTakenOver(QClipboard& board, std::chrono::milliseconds timeout) {
    QEventLoop loop;
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&board, &loop] {
        if (!board.ownsClipboard()) loop.quit();
    });
    look.start(std::chrono::milliseconds(20));
    if (board.ownsClipboard()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !board.ownsClipboard();
}

// Where a clipboard manager runs, the picture is handed to it ourselves: Qt's own
// hand-over as its connection closes leaves the manager without the PNG.
bool handedToClipboardManager(QClipboard& board, const PictureMimeData& data) {
    const auto manager = makeClipboardManagerBackend();
    try {
        if (!manager ||
            !manager->handOver(data.formats(), QStringLiteral("image/png"), kManagerAnswerTime))
            return false;
    } catch (const PlatformError&) {
        return false;
    }
    return waitUntilTakenOver(board, kHandOverTime);
}

// On Wayland only a client with the keyboard focus may take the clipboard, which a
// serving process of ours never has; wl-copy (wl-clipboard) takes it through the
// compositor's data-control protocol, or through a brief window of its own where there is
// none. It forks a server once the clipboard is its, and the process we start then ends.
std::optional<qint64> handToWlCopy(const PictureMimeData& data) {
    const QByteArray png = data.data(QStringLiteral("image/png"));
    if (png.isEmpty()) return std::nullopt;
    QProcess copier;
    copier.setProgram(QStringLiteral("wl-copy"));
    copier.setArguments({QStringLiteral("--type"), QStringLiteral("image/png")});
    copier.setStandardOutputFile(QProcess::nullDevice());
    copier.setStandardErrorFile(QProcess::nullDevice());
    copier.start();
    if (!copier.waitForStarted()) return std::nullopt;
    const qint64 pid = copier.processId();
    copier.write(png);
    copier.closeWriteChannel();
    if (!copier.waitForFinished(int(kHandOverTime.count()))) {
        copier.kill();
        copier.waitForFinished();
        return std::nullopt;
    }
    if (copier.exitStatus() != QProcess::NormalExit || copier.exitCode() != 0) return std::nullopt;
    return pid;
}

}  // namespace

void Clear() { clipboard().clear(QClipboard::Clipboard); }

void SetData(const PictureObject& picture) {
    if (picture.isEmpty()) throw PlatformError("Invalid picture");
    clipboard().setMimeData(new PictureMimeData(picture.image()), QClipboard::Clipboard);
}

std::optional<qint64> keepAfterExit() {
    if (!qGuiApp) return std::nullopt;
    const WindowSystem windowSystem = qtWindowSystem();
    const bool wayland = windowSystem == WindowSystem::Wayland;
    if (!wayland && windowSystem != WindowSystem::X11) return std::nullopt;
    QClipboard& board = clipboard();
    const auto* data = qobject_cast<const PictureMimeData*>(board.mimeData(QClipboard::Clipboard));
    if (!data || !board.ownsClipboard()) return std::nullopt;
    // Under XWayland too: there the X11 hand-over left nothing to paste once the program
    // had gone (sway), while wl-copy serves X11 and Wayland programs alike.
    if (wayland || inWaylandSession()) {
        if (const auto copier = handToWlCopy(*data)) return copier;
        if (wayland) return std::nullopt;
    }
    if (handedToClipboardManager(board, *data)) return std::nullopt;

    QTemporaryFile picture(QDir::temp().filePath(QStringLiteral("morrowick-clipboard-XXXXXX")));
    if (!picture.open()) return std::nullopt;
    try {
        writeBmp(data->picture(), picture);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    if (!picture.flush()) return std::nullopt;

    QProcess server;
    server.setProgram(QCoreApplication::applicationFilePath());
    server.setArguments({QLatin1String(kServeArgument)});
    server.setStandardInputFile(picture.fileName());
    // Nothing of ours stays attached to the server: whoever reads our output must not wait
    // for it.
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!server.startDetached(&pid)) return std::nullopt;

    // The server announces itself by taking the clipboard from us. The temporary file
    // may go then: the server has it open as its input.
    waitUntilTakenOver(board, kHandOverTime);
    return pid;
}

bool SetDataKeptAfterExit(const PictureObject& picture) {
    if (picture.isEmpty()) throw PlatformError("Invalid picture");
    if (!qGuiApp) return false;
    // Not through a clipboard of our own first: under XWayland the compositor bridges the
    // X11 clipboard to Wayland a moment later, and that could replace what wl-copy took.
    if (inWaylandSession()) {
        if (handToWlCopy(PictureMimeData(picture.image()))) return true;
        if (qtWindowSystem() == WindowSystem::Wayland) return false;
    }
    SetData(picture);
    keepAfterExit();
    return true;
}

std::optional<int> serveIfAsked(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], kServeArgument) != 0) return std::nullopt;
    // Outlive the terminal and the session of the program that started us, and keep no
    // folder busy that the user may want to unmount.
    setsid();
    signal(SIGHUP, SIG_IGN);
    if (chdir("/") != 0) return 1;
    QGuiApplication application(argc, argv);
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly)) return 1;
    PictureObject picture;
    try {
        picture = decodePicture(input.readAll());
    } catch (const PlatformError&) {
        return 1;
    }
    input.close();
    ::close(STDIN_FILENO);

    QClipboard& board = clipboard();
    QObject::connect(&board, &QClipboard::changed, &application, [&board](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !board.ownsClipboard()) QCoreApplication::quit();
    });
    board.setMimeData(new PictureMimeData(picture.image()), QClipboard::Clipboard);
    if (!board.ownsClipboard()) return 0;
    // Qt misses the loss when the new owner took the clipboard with the very timestamp we
    // took it with; the server then lives on unseen. The owner is looked at now and then.
    QTimer ownerCheck;
    quint32 ours = 0;
    const std::unique_ptr<ClipboardManagerBackend> display = makeClipboardManagerBackend();
    if (display && skipOnFailure([&] { ours = display->clipboardOwner(); })) {
        QObject::connect(&ownerCheck, &QTimer::timeout, &application, [&display, ours] {
            skipOnFailure([&] {
                if (display->clipboardOwner() != ours) QCoreApplication::quit();
            });
        });
        ownerCheck.start(kOwnerCheckInterval);
    }
    return QCoreApplication::exec();
}

}  // namespace platform::Clipboard
