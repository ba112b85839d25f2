#pragma once

#include <vector>

#include "platform/toolkit/DesktopWindows.h"

// The desktop's own windows by their freedesktop window type: the desktop icons are the
// top-level window of type _NET_WM_WINDOW_TYPE_DESKTOP, the panels every one of type
// _NET_WM_WINDOW_TYPE_DOCK. Used on Qt's own connection; nothing is found when Qt does not
// run on X.
namespace platform::x11 {

std::vector<DesktopWindow> findDesktopWindows(DesktopWindowKind kind);
void showDesktopWindows(DesktopWindowKind kind, bool visible);

}  // namespace platform::x11
