#pragma once

class QScreen;
class QWindow;

namespace platform::wayland {

// Sends every request Qt has queued for this program's windows to the compositor and
// returns once the compositor has handled them all. False where Qt does not run as a
// Wayland client (X11, XWayland) or this build has no Wayland support.
bool roundTripWithCompositor();

// Asks the compositor to show a shown full-screen window on the screen's output. Qt asks
// for full screen on no output in particular, which the compositor takes as the one the
// window is on. False where that cannot be asked (not a Wayland client, no such window).
bool fullScreenOnOutput(QWindow& window, QScreen& screen);

}  // namespace platform::wayland
