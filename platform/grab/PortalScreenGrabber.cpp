#include "platform/grab/PortalScreenGrabber.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "platform/core/PlatformError.h"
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
    // The portal's picture holds the whole desktop in device pixels; the program counts
    // in its screens' pixels, which are larger on a scaled output.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect desktop = primary ? primary->virtualGeometry() : screen.rect();
    const double scale = desktop.width() > 0 ? double(screen.width()) / desktop.width() : 1.0;
    const QRect rect(std::lround((left - desktop.x()) * scale),
                     std::lround((top - desktop.y()) * scale), std::lround(width * scale),
                     std::lround(height * scale));
    return rect == screen.rect() ? screen : screen.copy(rect);
}

void PortalScreenGrabber::Sync() {
    if (!wayland::roundTripWithCompositor()) QGuiApplication::sync();
    QEventLoop loop;
    QTimer::singleShot(twoFrames(), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
