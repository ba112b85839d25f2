#pragma once

#include "platform/core/DisplayBackends.h"

// The desktop's own windows by their freedesktop window type: the desktop icons are the
// top-level window of type _NET_WM_WINDOW_TYPE_DESKTOP, the panels every one of type
// _NET_WM_WINDOW_TYPE_DOCK. Used on Qt's own connection; nothing is found when Qt does not
// run on X.
namespace platform::x11 {

class X11DesktopWindows final : public DesktopWindowsBackend {
public:
    std::vector<DesktopWindow> find(DesktopWindowKind kind) override;
    void show(DesktopWindowKind kind, bool visible) override;
};

}  // namespace platform::x11
