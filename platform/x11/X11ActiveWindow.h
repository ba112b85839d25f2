#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

class XcbConnection;

// The window the window manager says is active (_NET_ACTIVE_WINDOW), with the frame the
// manager draws around it: the window's top-level ancestor, a child of the root.
class X11ActiveWindow final : public ActiveWindowBackend {
public:
    explicit X11ActiveWindow(std::shared_ptr<XcbConnection> connection);
    std::optional<QRect> frameOnScreen() override;

private:
    std::shared_ptr<XcbConnection> m_connection;
};

}  // namespace platform::x11
