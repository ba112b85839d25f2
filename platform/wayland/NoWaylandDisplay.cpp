#include "platform/wayland/WaylandDisplay.h"

// A build without libwayland-client or Qt's private GUI headers.
namespace platform::wayland {

bool roundTripWithCompositor() { return false; }

bool fullScreenOnOutput(QWindow&, QScreen&) { return false; }

}  // namespace platform::wayland
