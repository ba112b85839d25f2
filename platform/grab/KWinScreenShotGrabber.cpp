/*
 * Replaces only the name and the picture source of the portal grabber, asking
 * kwinScreenShotUsable() afresh in both; whatever that leaves open, including a failed KWin
 * capture, falls through to the base class.
 */
#include "platform/grab/KWinScreenShotGrabber.h"

#include "platform/core/PlatformError.h"
#include "platform/grab/KWinScreenShot.h"

namespace platform {

QString KWinScreenShotGrabber::BackendName() const {
    return kwinScreenShotUsable() ? QStringLiteral("kwin-screenshot2")
                                  : PortalScreenGrabber::BackendName();
}

QImage KWinScreenShotGrabber::takeDesktopPicture() {
    if (kwinScreenShotUsable()) {
        try {
            return takeKWinScreenShot();
        } catch (const PlatformError&) {
            // The portal gives the same picture, only slower.
        }
    }
    return PortalScreenGrabber::takeDesktopPicture();
}

}  // namespace platform
