/*
 * Has a display backend show an image as the desktop background; a missing backend and a failed
 * attempt both give false.
 */
#include "platform/grab/DesktopBackground.h"

#include "platform/core/DisplayBackends.h"

namespace platform {

bool setDesktopBackground(const QImage& image) {
    const auto backend = makeDesktopBackgroundBackend();
    return backend && backend->show(image);
}

bool setDesktopBackgroundForDisplay(const QByteArray& displayName, const QImage& image) {
    const auto backend = makeDesktopBackgroundBackend(displayName);
    return backend && backend->show(image);
}

}  // namespace platform
