#include "platform/x11/X11ActiveWindow.h"

#include <cstring>

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

namespace {

constexpr char kActiveWindow[] = "_NET_ACTIVE_WINDOW";

}  // namespace

X11ActiveWindow::X11ActiveWindow(std::shared_ptr<XcbConnection> connection)
    : m_connection(std::move(connection)) {}

std::optional<QRect> X11ActiveWindow::frameOnScreen() {
    xcb_connection_t* x = m_connection->get();
    const xcb_window_t root = m_connection->screen().root;
    xcb_generic_error_t* error = nullptr;
    const auto atom = requireReply(
        xcb_intern_atom_reply(
            x, xcb_intern_atom(x, 1, std::uint16_t(std::strlen(kActiveWindow)), kActiveWindow),
            &error),
        &error, "InternAtom");
    // No such atom: no manager that says which window is active has run on this display.
    if (atom->atom == XCB_NONE) return std::nullopt;
    const auto property = requireReply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                               &error),
        &error, "GetProperty");
    if (property->format != 32 || xcb_get_property_value_length(property.get()) != 4)
        return std::nullopt;
    xcb_window_t window = *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    if (window == XCB_NONE || window == root) return std::nullopt;
    // The manager reparents a window into its frame: the ancestor right below the root.
    for (;;) {
        const auto tree = requireReply(xcb_query_tree_reply(x, xcb_query_tree(x, window), &error),
                                       &error, "QueryTree");
        if (tree->parent == root || tree->parent == XCB_NONE) break;
        window = tree->parent;
    }
    const auto attributes = requireReply(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), &error), &error,
        "GetWindowAttributes");
    // An active window that is not on the screen (minimized) has no pixels to take.
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    const auto geometry = requireReply(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), &error), &error, "GetGeometry");
    // A child of the root is placed in the root's coordinates, its border outside its size.
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

}  // namespace platform::x11
