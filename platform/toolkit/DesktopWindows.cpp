#include "platform/toolkit/DesktopWindows.h"

#include <QtGlobal>

#ifdef MORROWICK_HAVE_XCB
#include "platform/x11/X11DesktopWindows.h"
#endif

namespace platform {

std::vector<DesktopWindow> FindDesktopWindows(DesktopWindowKind kind) {
#ifdef MORROWICK_HAVE_XCB
    return x11::findDesktopWindows(kind);
#else
    Q_UNUSED(kind);
    return {};
#endif
}

void ShowDesktopWindows(DesktopWindowKind kind, bool visible) {
#ifdef MORROWICK_HAVE_XCB
    x11::showDesktopWindows(kind, visible);
#else
    Q_UNUSED(kind);
    Q_UNUSED(visible);
#endif
}

}  // namespace platform
