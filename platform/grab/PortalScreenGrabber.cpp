#include "platform/grab/PortalScreenGrabber.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "platform/core/PlatformError.h"
#include "platform/core/Screen.h"
#include "platform/grab/ScreenshotPortal.h"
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

}  // namespace

QImage PortalScreenGrabber::BitBlt(WindowHandle window, bool, int left, int top, int width,
                                   int height) {
    if (window != 0) throw PlatformError("On Wayland only the whole screen can be grabbed");
    if (width <= 0 || height <= 0) throw PlatformError("An image needs a positive size");
    // A program that has shown no window (a grab from the command line) has nothing the
    // compositor must take off the screen first.
    if (!QGuiApplication::allWindows().isEmpty()) Sync();
    const QImage screen = takePortalScreenshot();
    // The portal's picture holds the whole desktop in device pixels. The program counts in
    // its screen's pixels, the desktop's widget units at the primary screen's ratio: the
    // same where Qt's units are logical (sway, KDE), half as many at scale 2 where Qt takes
    // mutter's device-pixel layout for units (GNOME).
    const int programWidth = Screen::PixelWidth();
    const double scale = programWidth > 0 ? double(screen.width()) / programWidth : 1.0;
    const QRect rect(std::lround(left * scale), std::lround(top * scale),
                     std::lround(width * scale), std::lround(height * scale));
    return rect == screen.rect() ? screen : screen.copy(rect);
}

void PortalScreenGrabber::Sync() {
    if (!wayland::roundTripWithCompositor()) QGuiApplication::sync();
    QEventLoop loop;
    QTimer::singleShot(twoFrames(), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
