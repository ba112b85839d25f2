#include "platform/x11/XcbDisplayProbe.h"

#include <xcb/xcb.h>

namespace platform::x11 {

bool xServerAnswers(const QByteArray& displayName) {
    if (displayName.isEmpty()) return false;
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace platform::x11
