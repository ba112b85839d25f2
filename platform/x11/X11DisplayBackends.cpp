/*
 * Picks the X11 backend for each platform service and builds it. The factories for Qt's own
 * display first ask whether Qt draws on X11 and return null elsewhere, so their callers must test
 * the result. Those given a display name, and the one for the display probe, build their backend
 * whatever Qt draws on. Apart from the window frame backend, ownership passes to the caller.
 */
#include "platform/core/DisplayBackends.h"
#include "platform/core/DisplaySystem.h"
#include "platform/grab/NativeScreenGrabber.h"
#include "platform/x11/ClipboardManager.h"
#include "platform/x11/X11ActiveWindow.h"
#include "platform/x11/X11DesktopBackground.h"
#include "platform/x11/X11DesktopWindows.h"
#include "platform/x11/X11Monitors.h"
#include "platform/x11/X11RootWindow.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11WindowFrame.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbDisplayProbe.h"

// A build with xcb: the X11 backends where Qt draws on X11, and for any named display.
namespace platform {

namespace {

bool qtDrawsOnX11() { return qtWindowSystem() == WindowSystem::X11; }

// The backend where Qt draws on X11, else none.
template <class Backend>
std::unique_ptr<Backend> onQtDisplay() {
    // Backend is built without arguments, so a backend whose constructor needs one cannot come
    // through here.
    return qtDrawsOnX11() ? std::make_unique<Backend>() : nullptr;
}

}  // namespace

WindowFrameBackend* windowFrameBackend() {
    return qtDrawsOnX11() ? x11::X11WindowFrame::instance() : nullptr;
}

std::unique_ptr<MonitorLayoutBackend> makeMonitorLayoutBackend() {
    return onQtDisplay<x11::X11MonitorLayout>();
}

std::unique_ptr<DesktopWindowsBackend> makeDesktopWindowsBackend() {
    return onQtDisplay<x11::X11DesktopWindows>();
}

std::unique_ptr<DesktopBackgroundBackend> makeDesktopBackgroundBackend() {
    if (!qtDrawsOnX11()) return nullptr;
    // An empty optional selects the display Qt runs on.
    return std::make_unique<x11::X11DesktopBackground>(std::nullopt);
}

std::unique_ptr<DesktopBackgroundBackend> makeDesktopBackgroundBackend(
    const QByteArray& displayName) {
    return std::make_unique<x11::X11DesktopBackground>(displayName);
}

std::unique_ptr<RootWindowBackend> makeRootWindowBackend() {
    return onQtDisplay<x11::X11RootWindow>();
}

std::unique_ptr<ClipboardManagerBackend> makeClipboardManagerBackend() {
    return onQtDisplay<x11::X11ClipboardManager>();
}

std::unique_ptr<ActiveWindowBackend> makeActiveWindowBackend(const QByteArray& displayName) {
    // The connection is opened here and handed over, while the background backend above gets just
    // the name.
    return std::make_unique<x11::X11ActiveWindow>(x11::XcbConnection::open(displayName));
}

std::unique_ptr<DisplayProbe> makeDisplayProbe() {
    return std::make_unique<x11::XcbDisplayProbe>();
}

std::unique_ptr<ScreenGrabber> makeNativeScreenGrabber(GrabBackend backend) {
    if (!qtDrawsOnX11()) return nullptr;
    // Can still be null on X11, when there is no Qt connection to be had. Throws PlatformError
    // when backend is X11Shm and shared memory does not work.
    return x11::X11ScreenGrabber::onQtConnection(backend);
}

std::unique_ptr<ScreenGrabber> makeNativeScreenGrabberForDisplay(const QByteArray& displayName,
                                                                 GrabBackend backend) {
    return x11::X11ScreenGrabber::onDisplay(displayName, backend);
}

}  // namespace platform
