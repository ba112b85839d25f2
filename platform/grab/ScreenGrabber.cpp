/*
 * Decides which grabber takes the pictures and builds it. chosenGrab() turns the environment and
 * the session into a GrabChoice, and automaticGrabber() turns that into an object, with Qt's grab
 * as the last resort. makeScreenGrabber() takes that path only for Automatic; a named backend is
 * built directly, and where its maker returns null it throws instead of being replaced. The base
 * class's own desktop grab serves grabbers that do not bring one.
 */
#include "platform/grab/ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/core/DisplaySystem.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/KWinScreenShotGrabber.h"
#include "platform/grab/NativeScreenGrabber.h"
#include "platform/grab/PortalScreenGrabber.h"
#include "platform/grab/QtScreenGrabber.h"
#include "platform/grab/ScreenCopyGrabber.h"

namespace platform {

QSize ScreenGrabber::DesktopSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw PlatformError("No screen");
    return screen->virtualSize();
}

PictureObject ScreenGrabber::GrabDesktop() {
    const QSize size = DesktopSize();
    QImage picture = BitBlt(GetDesktopWindow(), false, 0, 0, size.width(), size.height());
    // The picture's own size, which may differ from the one asked for, is read before the move
    // below takes the picture away.
    const QSize grabbed = picture.size();
    return PictureObject(std::move(picture), DesktopLayout::singleOutput(grabbed));
}

// A forced portal or qt wins over the session. Any other value but x11 counts as unset: in a
// Wayland session "foo" leads on to screenCopyOffered(), elsewhere to NativeDisplay. The
// compositor is asked last, so outside Wayland this does not ask it at all.
GrabChoice chosenGrab() {
    const QString forced = qEnvironmentVariable("MORROWICK_GRAB");
    if (forced == QLatin1String("portal")) return GrabChoice::ScreenshotPortal;
    if (forced == QLatin1String("qt")) return GrabChoice::Qt;
    // Under XWayland too: the X server there sees only the X windows, not the screen. The
    // compositor's copy and KWin's interface take it on a connection of their own.
    if (forced == QLatin1String("x11") || !inWaylandSession()) return GrabChoice::NativeDisplay;
    return screenCopyOffered() ? GrabChoice::CompositorCopy : GrabChoice::DesktopScreenshot;
}

// False for Qt and also for NativeDisplay, which may end in Qt's grab.
bool grabsWithoutQt(GrabChoice choice) {
    return choice == GrabChoice::CompositorCopy || choice == GrabChoice::DesktopScreenshot ||
           choice == GrabChoice::ScreenshotPortal;
}

namespace {

// A break means the preferred grabber came back null and leads to Qt's grab after the switch.
std::unique_ptr<ScreenGrabber> automaticGrabber() {
    switch (chosenGrab()) {
        case GrabChoice::CompositorCopy:
            if (auto grabber = makeScreenCopyGrabber()) return grabber;
            break;
        case GrabChoice::DesktopScreenshot:
            // KWin hands over raw pixels where its portal would encode a PNG file first.
            return std::make_unique<KWinScreenShotGrabber>();
        case GrabChoice::ScreenshotPortal:
            return std::make_unique<PortalScreenGrabber>();
        case GrabChoice::Qt:
            return std::make_unique<QtScreenGrabber>();
        case GrabChoice::NativeDisplay:
            if (auto grabber = makeNativeScreenGrabber(GrabBackend::Automatic)) return grabber;
            break;
    }
    return std::make_unique<QtScreenGrabber>();
}

}  // namespace

std::unique_ptr<ScreenGrabber> makeScreenGrabber(GrabBackend backend) {
    switch (backend) {
        case GrabBackend::Automatic:
            return automaticGrabber();
        case GrabBackend::Portal:
            return std::make_unique<PortalScreenGrabber>();
        case GrabBackend::Qt:
            return std::make_unique<QtScreenGrabber>();
        case GrabBackend::ScreenCopy:
            if (auto grabber = makeScreenCopyGrabber()) return grabber;
            throw PlatformError("The compositor offers no screen copy");
        // Both X11 kinds share the call below, which is handed backend to tell them apart.
        case GrabBackend::X11Shm:
        case GrabBackend::X11GetImage:
            break;
    }
    if (auto grabber = makeNativeScreenGrabber(backend)) return grabber;
    throw PlatformError("No X server to grab the screen from");
}

// Automatic and both X11 kinds pass through to the native side; the others are refused before any
// display is opened.
std::unique_ptr<ScreenGrabber> makeScreenGrabberForDisplay(const QByteArray& displayName,
                                                           GrabBackend backend) {
    if (backend == GrabBackend::Qt) throw PlatformError("Qt grabs only the display it runs on");
    if (backend == GrabBackend::Portal || backend == GrabBackend::ScreenCopy)
        throw PlatformError("The Wayland grabs take only their own desktop");
    return makeNativeScreenGrabberForDisplay(displayName, backend);
}

}  // namespace platform
