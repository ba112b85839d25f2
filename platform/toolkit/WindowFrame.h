#pragma once

#include <QMargins>
#include <QSize>
#include <optional>

class QWidget;

// What the window manager does to a top-level window, where one runs: the frame it puts
// around the client area, the size hints it honours, and when a hide has reached the
// screen. Without a window manager the frame is the client area itself.
namespace platform {

// The frame's width on each side of the client area; none while no window manager frames
// the window. For a window that has not been shown yet, the manager's estimate when
// askEstimate is set (a bounded wait of a few milliseconds).
std::optional<QMargins> frameExtents(QWidget& window, bool askEstimate);

// Hides the window and returns once the screen no longer shows it: the window manager
// has unmapped its frame and, where a compositing manager runs, that manager has
// repainted the area the frame covered. Gives up after half a second.
void hideFromScreen(QWidget& window);

// Hands the smallest client area a user may drag the window to to the window manager,
// without limiting the sizes the program itself sets.
void setMinimumSizeHint(QWidget& window, QSize clientSize);

}  // namespace platform
