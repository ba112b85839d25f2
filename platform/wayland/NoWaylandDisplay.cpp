#include "platform/wayland/WaylandDisplay.h"

// A build without libwayland-client or Qt's private GUI headers.
namespace platform::wayland {

bool roundTripWithCompositor() { return false; }

}  // namespace platform::wayland
