/*
 * Asks the X server for its monitors through RandR and gathers their rectangles, the primary's
 * index and the pointer position into one MonitorLayout. Each query must succeed before the next
 * is sent, and a failure ends in nullopt. The pointer query at the end is the exception: without
 * its answer the layout is returned with pointer untouched.
 */
#include "platform/x11/X11Monitors.h"

#include <xcb/randr.h>

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

std::optional<MonitorLayout> X11MonitorLayout::layout() {
    const std::shared_ptr<XcbConnection> connection = XcbConnection::ofQt();
    if (!connection) return std::nullopt;
    xcb_connection_t* c = connection->get();
    // xcb caches this answer and owns it, so it is not wrapped in an XcbReply.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (!randr || !randr->present) return std::nullopt;
    const XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5))
        return std::nullopt;

    const xcb_window_t root = connection->screen().root;
    const XcbReply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
    if (!reply) return std::nullopt;
    MonitorLayout layout;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& monitor = *it.data;
        if (monitor.width == 0 || monitor.height == 0) continue;
        // The index is taken before the append and counts kept monitors: if the first is empty and
        // the second is primary, primary becomes 0.
        if (monitor.primary) layout.primary = static_cast<int>(layout.monitors.size());
        layout.monitors.append(QRect(monitor.x, monitor.y, monitor.width, monitor.height));
    }
    if (layout.monitors.isEmpty()) return std::nullopt;
    const XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    if (pointer) layout.pointer = QPoint(pointer->root_x, pointer->root_y);
    return layout;
}

}  // namespace platform::x11
