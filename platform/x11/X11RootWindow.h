#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

// The size of the root window (every monitor) of the display Qt runs on; nullopt where Qt
// does not run on xcb.
class X11RootWindow final : public RootWindowBackend {
public:
    std::optional<QSize> size() override;
};

}  // namespace platform::x11
