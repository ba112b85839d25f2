#include "platform/grab/ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/core/PlatformError.h"
#include "platform/grab/PortalScreenGrabber.h"
#include "platform/grab/QtScreenGrabber.h"
#ifdef MORROWICK_HAVE_XCB
#include "platform/x11/X11ScreenGrabber.h"
#endif

namespace platform {

QSize ScreenGrabber::DesktopSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw PlatformError("No screen");
    return screen->virtualSize();
}

namespace {

// nullptr where Qt does not run on xcb.
std::unique_ptr<ScreenGrabber> x11Grabber(GrabBackend backend) {
#ifdef MORROWICK_HAVE_XCB
    return x11::X11ScreenGrabber::onQtConnection(backend);
#else
    Q_UNUSED(backend);
    return nullptr;
#endif
}

std::unique_ptr<ScreenGrabber> automaticGrabber() {
    const QString forced = qEnvironmentVariable("MORROWICK_GRAB");
    if (forced == QLatin1String("portal")) return std::make_unique<PortalScreenGrabber>();
    if (forced == QLatin1String("qt")) return std::make_unique<QtScreenGrabber>();
    // Under XWayland too: the X server there sees only the X windows, not the screen.
    if (forced != QLatin1String("x11") && inWaylandSession())
        return std::make_unique<PortalScreenGrabber>();
    if (auto grabber = x11Grabber(GrabBackend::Automatic)) return grabber;
    return std::make_unique<QtScreenGrabber>();
}

}  // namespace

bool inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

std::unique_ptr<ScreenGrabber> makeScreenGrabber(GrabBackend backend) {
    switch (backend) {
        case GrabBackend::Automatic:
            return automaticGrabber();
        case GrabBackend::Portal:
            return std::make_unique<PortalScreenGrabber>();
        case GrabBackend::Qt:
            return std::make_unique<QtScreenGrabber>();
        case GrabBackend::X11Shm:
        case GrabBackend::X11GetImage:
            break;
    }
    if (auto grabber = x11Grabber(backend)) return grabber;
    throw PlatformError("No X server to grab the screen from");
}

std::unique_ptr<ScreenGrabber> makeScreenGrabberForDisplay(const QByteArray& displayName,
                                                           GrabBackend backend) {
    if (backend == GrabBackend::Qt) throw PlatformError("Qt grabs only the display it runs on");
    if (backend == GrabBackend::Portal)
        throw PlatformError("The portal grabs only its own desktop");
#ifdef MORROWICK_HAVE_XCB
    return x11::X11ScreenGrabber::onDisplay(displayName, backend);
#else
    Q_UNUSED(displayName);
    throw PlatformError("No X server to grab the screen from");
#endif
}

}  // namespace platform
