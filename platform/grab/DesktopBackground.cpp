#include "platform/grab/DesktopBackground.h"

#ifdef MORROWICK_HAVE_XCB
#include "platform/x11/X11DesktopBackground.h"
#endif

namespace platform {

#ifdef MORROWICK_HAVE_XCB
bool setDesktopBackground(const QImage& image) {
    return x11::setRootBackgroundOnQtConnection(image);
}

bool setDesktopBackgroundForDisplay(const QByteArray& displayName, const QImage& image) {
    return x11::setRootBackgroundOnDisplay(displayName, image);
}
#else
bool setDesktopBackground(const QImage&) { return false; }
bool setDesktopBackgroundForDisplay(const QByteArray&, const QImage&) { return false; }
#endif

}  // namespace platform
