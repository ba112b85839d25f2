#pragma once

#include <vector>

#include "platform/core/DesktopWindowKinds.h"

// The desktop's own windows that a capture should leave out. They are looked up afresh on
// every call and nothing about them is remembered. Where no X server is reachable nothing
// is found and nothing happens.
namespace platform {

// Every top-level window of that kind, whether a window manager has framed it or not.
std::vector<DesktopWindow> FindDesktopWindows(DesktopWindowKind kind);

// Hiding unmaps every mapped window of that kind and marks it, on the window itself, as
// hidden by this program; showing maps the marked ones and clears the mark. A window its
// owner keeps unmapped is left alone, and windows hidden by a copy that has ended come
// back at any copy's show. Raises PlatformError when the X server refuses.
void ShowDesktopWindows(DesktopWindowKind kind, bool visible);

}  // namespace platform
