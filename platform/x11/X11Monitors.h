#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

// The monitors as RandR reports them, asked on Qt's connection; nullopt where Qt does not
// run on xcb or the server knows no RandR monitors (RandR before 1.5).
class X11MonitorLayout final : public MonitorLayoutBackend {
public:
    std::optional<MonitorLayout> layout() override;
};

}  // namespace platform::x11
