#pragma once

#include "platform/grab/PortalScreenGrabber.h"

namespace platform {

// The screen grab on KDE Plasma: KWin's own screenshot interface hands over the raw pixels
// of every output, where its portal would first encode them as a PNG file. The picture is
// the portal's there, in the same layout and device pixels, and is waited for and cut as
// the portal grabber does. A capture KWin does not give (a refusal, a failure, no answer
// within ten seconds) is taken through the portal; once KWin has refused the program, or
// where it offers no such interface, every later capture of the process is.
class KWinScreenShotGrabber final : public PortalScreenGrabber {
public:
    // "kwin-screenshot2", or "portal" once the portal takes every capture.
    QString BackendName() const override;

protected:
    QImage takeDesktopPicture() override;
};

}  // namespace platform
