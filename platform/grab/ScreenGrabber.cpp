#include "platform/grab/ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/core/DisplayBackends.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/PortalScreenGrabber.h"
#include "platform/grab/QtScreenGrabber.h"

namespace platform {

QSize ScreenGrabber::DesktopSize() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw PlatformError("No screen");
    return screen->virtualSize();
}

bool automaticGrabIsPortal() {
    const QString forced = qEnvironmentVariable("MORROWICK_GRAB");
    if (forced == QLatin1String("portal")) return true;
    // Under XWayland too: the X server there sees only the X windows, not the screen.
    return forced != QLatin1String("qt") && forced != QLatin1String("x11") && inWaylandSession();
}

namespace {

std::unique_ptr<ScreenGrabber> automaticGrabber() {
    if (automaticGrabIsPortal()) return std::make_unique<PortalScreenGrabber>();
    if (qEnvironmentVariable("MORROWICK_GRAB") == QLatin1String("qt"))
        return std::make_unique<QtScreenGrabber>();
    if (auto grabber = makeNativeScreenGrabber(GrabBackend::Automatic)) return grabber;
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
        case GrabBackend::X11Shm:
        case GrabBackend::X11GetImage:
            break;
    }
    if (auto grabber = makeNativeScreenGrabber(backend)) return grabber;
    throw PlatformError("No X server to grab the screen from");
}

std::unique_ptr<ScreenGrabber> makeScreenGrabberForDisplay(const QByteArray& displayName,
                                                           GrabBackend backend) {
    if (backend == GrabBackend::Qt) throw PlatformError("Qt grabs only the display it runs on");
    if (backend == GrabBackend::Portal)
        throw PlatformError("The portal grabs only its own desktop");
    return makeNativeScreenGrabberForDisplay(displayName, backend);
}

}  // namespace platform
