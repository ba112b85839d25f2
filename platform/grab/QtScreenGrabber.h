#pragma once

#include "platform/grab/ScreenGrabber.h"

namespace platform {

// Qt's own screen grab, for platforms without a reachable X server. It knows no
// palettes and no window frames: the desktop is window 0, any other window is grabbed
// as Qt sees it.
class QtScreenGrabber final : public TrueColourScreenGrabber {
public:
    QImage BitBlt(WindowHandle window, bool clientArea, int left, int top, int width,
                  int height) override;
    void Sync() override;
    QString BackendName() const override { return QStringLiteral("qt"); }
};

}  // namespace platform
