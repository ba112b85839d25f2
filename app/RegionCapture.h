#pragma once

#include <optional>

#include "platform/core/PictureObject.h"

namespace capture {
class frmCaptureRectangle;
}

// The frozen screen of the rectangle command on its own, without the main window: what the
// command line's region capture shows.
namespace app {

// Keeps every region the frozen screen selects as the user's last region. A region that
// cannot be stored is still taken; only the command line's repeat misses it.
void keepSelectedRegionsAsLast(capture::frmCaptureRectangle& overlay);

// Shows the whole-desktop picture as the frozen screen and waits until the user has
// dragged a region, which is kept as the last region, or cancelled it (Escape, a click
// without a drag). None when cancelled.
std::optional<platform::PictureObject> dragRegionOn(const platform::PictureObject& desktop);

}  // namespace app
