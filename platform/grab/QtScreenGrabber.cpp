/*
 * Grabs through the primary screen with QScreen::grabWindow and turns the pixmap into an image;
 * window 0 means the desktop there, and the client area flag is ignored.
 */
#include "platform/grab/QtScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "platform/core/PlatformError.h"

namespace platform {

QImage QtScreenGrabber::BitBlt(WindowHandle window, bool, int left, int top, int width,
                               int height) {
    if (width <= 0 || height <= 0) throw PlatformError("An image needs a positive size");
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw PlatformError("No screen");
    const QImage image = screen->grabWindow(window, left, top, width, height).toImage();
    // A grab Qt cannot do comes back as a null pixmap, hence a null image.
    if (image.isNull()) throw PlatformError("This platform cannot grab the screen");
    return image;
}

void QtScreenGrabber::Sync() {
    // Qt's grab goes through the same platform connection as the program's own windows.
    QGuiApplication::sync();
}

}  // namespace platform
