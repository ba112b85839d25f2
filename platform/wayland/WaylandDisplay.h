#pragma once

namespace platform::wayland {

// Sends every request Qt has queued for this program's windows to the compositor and
// returns once the compositor has handled them all. False where Qt does not run as a
// Wayland client (X11, XWayland) or this build has no Wayland support.
bool roundTripWithCompositor();

}  // namespace platform::wayland
