/*
 * Checks whether the display can be reached, painted on and is still there, and words each failure
 * for the user. The checks before Qt starts read the arguments and environment; the others ask a
 * display probe again when called. DisplayLossGuard puts a message handler in front of the
 * existing one, which turns a fatal Qt message into the lost-display line when the X server no
 * longer answers.
 */
#include "platform/core/DisplayCheck.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/DisplayBackends.h"
#include "platform/core/DisplaySystem.h"

namespace platform {

namespace {

// The value after a Qt option such as "-display", or the environment's.
QByteArray optionOrEnvironment(int argc, char** argv, const char* option, const char* variable) {
    // Stopping one short of argc means an option without a value after it is ignored and the
    // environment decides.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return argv[i + 1];
    }
    return qgetenv(variable);
}

bool runsOnX(int argc, char** argv) { return qtWindowSystem(argc, argv) == WindowSystem::X11; }

// Each call makes a new probe, so the answer is current and not remembered from an earlier check.
bool xServerAnswers(const QByteArray& displayName) {
    return makeDisplayProbe()->serverAnswers(displayName);
}

// A Qt message handler is a plain function with no object, so the guard's state lives here. Only
// one guard may live at a time: a second would store endOnLostDisplay as its own predecessor, and
// the handler would call itself without end.
QtMessageHandler previousHandler = nullptr;
bool guardedDisplayIsX = false;

void endOnLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The server is asked only on a fatal message; everything else, and a fatal one while the
    // server still answers, goes on to the previous handler.
    if (type == QtFatalMsg && guardedDisplayIsX) {
        if (const auto lost = lostDisplay()) {
            std::fprintf(stderr, "%s\n", lost->toLocal8Bit().constData());
            // Qt is half set up: no clean-up of it can run safely now.
            std::_Exit(1);
        }
    }
    if (previousHandler) previousHandler(type, context, text);
}

}  // namespace

std::optional<QString> unreachableDisplay(int argc, char** argv) {
    if (!runsOnX(argc, argv)) return std::nullopt;
    const QByteArray displayName = optionOrEnvironment(argc, argv, "-display", "DISPLAY");
    if (displayName.isEmpty()) {
        return QCoreApplication::translate(
            "platform",
            "No display: DISPLAY is not set. Start an X session, or set DISPLAY "
            "to a running X server (for example DISPLAY=:0).");
    }
    if (xServerAnswers(displayName)) return std::nullopt;
    return QCoreApplication::translate(
               "platform",
               "Cannot open display %1: no X server answers there. Start an X "
               "session, or set DISPLAY to a running X server.")
        .arg(QString::fromLocal8Bit(displayName));
}

std::optional<QString> undrawableDisplay() {
    if (const auto screen = makeDisplayProbe()->screenQtCannotPaint()) {
        return QCoreApplication::translate(
                   "platform",
                   "Cannot draw windows on display %1: its screen is %2, which "
                   "the toolkit cannot paint. Run the X server at a depth of 16 or "
                   "24 bits, or capture with --full-screen FILE.")
            .arg(QString::fromLocal8Bit(qgetenv("DISPLAY")), *screen);
    }
    return std::nullopt;
}

std::optional<QString> lostDisplay() {
    const QByteArray displayName = qgetenv("DISPLAY");
    if (xServerAnswers(displayName)) return std::nullopt;
    return QCoreApplication::translate("platform",
                                       "The X server of display %1 went away; the program ends.")
        .arg(QString::fromLocal8Bit(displayName));
}

DisplayLossGuard::DisplayLossGuard(int argc, char** argv) {
    // Set before the handler is installed, so the first message already finds it.
    guardedDisplayIsX = runsOnX(argc, argv);
    previousHandler = qInstallMessageHandler(endOnLostDisplay);
}

DisplayLossGuard::~DisplayLossGuard() { qInstallMessageHandler(previousHandler); }

}  // namespace platform
