/*
 * Takes the whole desktop through the virtual takeDesktopPicture() and derives both grabs from it:
 * BitBlt cuts a rectangle out, GrabDesktop adds the outputs' layout. A derived grabber can
 * therefore change the source alone. In both, Sync comes before the picture.
 */
#include "platform/grab/PortalScreenGrabber.h"

#include "platform/core/DesktopLayout.h"
#include "platform/core/PlatformError.h"
#include "platform/core/Screen.h"
#include "platform/grab/CompositorFrame.h"
#include "platform/grab/QtScreenLayout.h"
#include "platform/grab/ScreenshotPortal.h"

namespace platform {

QImage PortalScreenGrabber::BitBlt(WindowHandle window, bool, int left, int top, int width,
                                   int height) {
    if (window != 0) throw PlatformError("On Wayland only the whole screen can be grabbed");
    if (width <= 0 || height <= 0) throw PlatformError("An image needs a positive size");
    // A program that has shown no window (a grab from the command line) has nothing the
    // compositor must take off the screen first.
    if (programHasWindows()) Sync();
    // Even a small rectangle costs a picture of the whole desktop.
    return cutAtProgramPixels(takeDesktopPicture(), QRect(left, top, width, height),
                              Screen::PixelWidth());
}

void PortalScreenGrabber::Sync() { waitForCompositorFrame(); }

PictureObject PortalScreenGrabber::GrabDesktop() {
    if (programHasWindows()) Sync();
    QImage picture = takeDesktopPicture();
    // The size is read here, before the next line moves the picture away.
    DesktopLayout layout = layoutOfQtScreens(picture.size());
    return PictureObject(std::move(picture), std::move(layout));
}

QString PortalScreenGrabber::BackendName() const { return QStringLiteral("portal"); }

QImage PortalScreenGrabber::takeDesktopPicture() { return takePortalScreenshot(); }

}  // namespace platform
