#include "platform/x11/X11RootWindow.h"

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

std::optional<QSize> X11RootWindow::size() {
    const std::shared_ptr<XcbConnection> connection = XcbConnection::ofQt();
    if (!connection) return std::nullopt;
    // Asked each time: a monitor added or removed since the start resizes the root.
    xcb_connection_t* x = connection->get();
    xcb_generic_error_t* error = nullptr;
    const auto geometry = requireReply(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, connection->screen().root), &error), &error,
        "GetGeometry");
    return QSize(geometry->width, geometry->height);
}

}  // namespace platform::x11
