#include "platform/wayland/WaylandDisplay.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>

#include "platform/core/DisplaySystem.h"

namespace platform::wayland {

bool roundTripWithCompositor() {
    if (qtWindowSystem() != WindowSystem::Wayland) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display =
        native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
               : nullptr;
    return display && wl_display_roundtrip(display) >= 0;
}

bool fullScreenOnOutput(QWindow& window, QScreen& screen) {
    if (qtWindowSystem() != WindowSystem::Wayland) return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window.handle()) return false;
    auto* toplevel =
        static_cast<wl_proxy*>(native->nativeResourceForWindow("xdg_toplevel", &window));
    auto* output = static_cast<wl_proxy*>(native->nativeResourceForScreen("output", &screen));
    if (!toplevel || !output) return false;
    // xdg_toplevel requests 11 and 12 of the stable xdg-shell protocol. KWin ignores a
    // set_fullscreen naming another output while the window is full screen already, as Qt
    // made it on its own output: the state is left first.
    constexpr std::uint32_t setFullscreen = 11;
    constexpr std::uint32_t unsetFullscreen = 12;
    wl_proxy_marshal(toplevel, unsetFullscreen);
    wl_proxy_marshal(toplevel, setFullscreen, output);
    return roundTripWithCompositor();
}

}  // namespace platform::wayland
