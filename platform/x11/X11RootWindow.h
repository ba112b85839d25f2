#pragma once

#include <QSize>
#include <optional>

namespace platform::x11 {

// The size of the root window (every monitor) of the display Qt runs on, in device
// pixels as the server has it now; nullopt where Qt does not run on xcb.
std::optional<QSize> rootWindowSizeOnQtDisplay();

}  // namespace platform::x11
