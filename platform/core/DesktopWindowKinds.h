#pragma once

#include <cstdint>

namespace platform {

// The desktop's own windows that a capture should leave out: the one that shows the
// desktop icons, and the panels (taskbars, docks).
enum class DesktopWindowKind { DesktopIcons, Taskbar };

struct DesktopWindow {
    std::uint32_t id = 0;
    bool mapped = false;
};

}  // namespace platform
