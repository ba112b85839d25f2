#include "platform/grab/CompositorFrame.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cmath>

#include "platform/wayland/WaylandDisplay.h"

namespace platform {

namespace {

// Two refresh periods: the frame the compositor draws after the change, and under
// XWayland the one more that the X server's forwarding may take.
std::chrono::milliseconds twoFrames() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return std::chrono::milliseconds(static_cast<int>(std::ceil(2000.0 / rate)));
}

bool guiRuns() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

void waitForCompositorFrame() {
    if (!wayland::roundTripWithCompositor()) QGuiApplication::sync();
    QEventLoop loop;
    QTimer::singleShot(twoFrames(), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool programHasWindows() { return guiRuns() && !QGuiApplication::allWindows().isEmpty(); }

}  // namespace platform
