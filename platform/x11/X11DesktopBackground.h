#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

// The root window's background, on Qt's connection or on a display of its own. A display
// of its own keeps its connection until the next image for that display or the end of
// the process, so an installed colormap stays too.
class X11DesktopBackground final : public DesktopBackgroundBackend {
public:
    // No name: the display Qt runs on; false there when Qt does not run on xcb.
    explicit X11DesktopBackground(std::optional<QByteArray> displayName);
    bool show(const QImage& image) override;

private:
    std::optional<QByteArray> m_displayName;
};

}  // namespace platform::x11
