#include "platform/wayland/WaylandDisplay.h"

#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <QGuiApplication>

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

}  // namespace platform::wayland
