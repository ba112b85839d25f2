#include "platform/grab/ScreenGrabber.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/core/PlatformError.h"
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

std::unique_ptr<ScreenGrabber> makeScreenGrabber(GrabBackend backend) {
    if (backend == GrabBackend::Qt) return std::make_unique<QtScreenGrabber>();
#ifdef MORROWICK_HAVE_XCB
    if (auto grabber = x11::X11ScreenGrabber::onQtConnection(backend)) return grabber;
#endif
    if (backend == GrabBackend::Automatic) return std::make_unique<QtScreenGrabber>();
    throw PlatformError("No X server to grab the screen from");
}

std::unique_ptr<ScreenGrabber> makeScreenGrabberForDisplay(const QByteArray& displayName,
                                                           GrabBackend backend) {
    if (backend == GrabBackend::Qt) throw PlatformError("Qt grabs only the display it runs on");
#ifdef MORROWICK_HAVE_XCB
    return x11::X11ScreenGrabber::onDisplay(displayName, backend);
#else
    Q_UNUSED(displayName);
    throw PlatformError("No X server to grab the screen from");
#endif
}

}  // namespace platform
