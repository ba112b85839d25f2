/*
 * Helps with grabbing the desktop: it waits for window changes to reach the screen, tells whether
 * the program has windows, and cuts a rectangle out of a desktop picture. The wait first hands
 * pending requests over, then lets two refresh periods pass in a local event loop.
 */
#include "platform/grab/DesktopPicture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <cmath>

#include "platform/core/Screen.h"
#include "platform/wayland/WaylandDisplay.h"

namespace platform {

namespace {

// Two refresh periods: the frame the compositor draws after the change, and under
// XWayland the one more that the X server's forwarding may take.
std::chrono::milliseconds twoFrames() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    // At 60 Hz, 33.3 ms becomes 34; rounding down would fall short of two frames.
    return std::chrono::milliseconds(static_cast<int>(std::ceil(2000.0 / rate)));
}

bool guiRuns() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

void waitForCompositorFrame() {
    if (!wayland::roundTripWithCompositor()) QGuiApplication::sync();
    QEventLoop loop;
    QTimer::singleShot(twoFrames(), &loop, &QEventLoop::quit);
    // Other events are still handled during the wait; user input is held back until later.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool programHasWindows() { return guiRuns() && !QGuiApplication::allWindows().isEmpty(); }

QImage cutFromDesktopPicture(const QImage& desktop, int left, int top, int width, int height) {
    const int programWidth = Screen::PixelWidth();
    // A picture 3840 wide for a program width of 1920 gives 2, so left 100 becomes 200. The factor
    // from the widths serves both axes.
    const double scale = programWidth > 0 ? double(desktop.width()) / programWidth : 1.0;
    const QRect rect(std::lround(left * scale), std::lround(top * scale),
                     std::lround(width * scale), std::lround(height * scale));
    return rect == desktop.rect() ? desktop : desktop.copy(rect);
}

}  // namespace platform
