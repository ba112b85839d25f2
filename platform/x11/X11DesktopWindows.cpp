#include "platform/x11/X11DesktopWindows.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

namespace {

// Window managers put a client into a frame, sometimes a frame within a frame; the
// client is the window that carries the type.
constexpr int kFrameDepth = 3;

// The property of ours on each window Hide has taken off the screen.
constexpr char kHiddenMark[] = "_MORROWICK_HIDDEN";

// None for a name no client has made an atom of, unless asked to make it.
xcb_atom_t atomIfKnown(xcb_connection_t* connection, const char* name, bool make = false) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, !make, std::uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 0),
        nullptr));
    return reply && reply->type != XCB_ATOM_NONE;
}

// Whether the window itself is mapped, its parents aside; nothing when it is gone.
std::optional<bool> mapped(xcb_connection_t* connection, xcb_window_t window) {
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes) return std::nullopt;
    return attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

std::vector<xcb_window_t> windowList(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t property) {
    if (property == XCB_ATOM_NONE) return {};
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    if (!reply || reply->format != 32) return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

// The children of every window, asked for all at once.
std::vector<xcb_window_t> childrenOf(xcb_connection_t* connection,
                                     const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t window : windows) cookies.push_back(xcb_query_tree(connection, window));
    std::vector<xcb_window_t> children;
    for (xcb_query_tree_cookie_t cookie : cookies) {
        xcb_generic_error_t* error = nullptr;
        const XcbReply<xcb_query_tree_reply_t> reply(
            xcb_query_tree_reply(connection, cookie, &error));
        std::free(error);  // a window that is gone meanwhile has no children
        if (!reply) continue;
        const xcb_window_t* inner = xcb_query_tree_children(reply.get());
        children.insert(children.end(), inner, inner + xcb_query_tree_children_length(reply.get()));
    }
    return children;
}

class DesktopWindowSearch {
public:
    DesktopWindowSearch(xcb_connection_t* connection, DesktopWindowKind kind)
        : m_connection(connection),
          m_typeProperty(atomIfKnown(connection, "_NET_WM_WINDOW_TYPE")),
          m_wantedType(atomIfKnown(connection, kind == DesktopWindowKind::DesktopIcons
                                                   ? "_NET_WM_WINDOW_TYPE_DESKTOP"
                                                   : "_NET_WM_WINDOW_TYPE_DOCK")) {}

    // Looks among the root window's children, the frames within them and the window
    // manager's client list, so the search works with and without a window manager.
    std::vector<xcb_window_t> find(xcb_window_t root) {
        if (m_typeProperty == XCB_ATOM_NONE || m_wantedType == XCB_ATOM_NONE) return {};
        std::vector<xcb_window_t> level = childrenOf(m_connection, {root});
        const std::vector<xcb_window_t> clients =
            windowList(m_connection, root, atomIfKnown(m_connection, "_NET_CLIENT_LIST"));
        level.insert(level.end(), clients.begin(), clients.end());
        for (int depth = 0; depth < kFrameDepth && !level.empty(); ++depth) level = visit(level);
        return {m_found.begin(), m_found.end()};
    }

private:
    // Records the windows of the wanted type and returns the children of the frames: the
    // windows that are neither typed nor marked by a window manager as its client.
    std::vector<xcb_window_t> visit(const std::vector<xcb_window_t>& windows) {
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t window : windows) {
            cookies.emplace_back(
                xcb_get_property(m_connection, 0, window, m_typeProperty, XCB_ATOM_ATOM, 0, 64),
                xcb_get_property(m_connection, 0, window, m_clientState, XCB_ATOM_ANY, 0, 0));
        }
        std::vector<xcb_window_t> frames;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const XcbReply<xcb_get_property_reply_t> type = propertyReply(cookies[i].first);
            const XcbReply<xcb_get_property_reply_t> state = propertyReply(cookies[i].second);
            if (type && type->format == 32) {
                const auto* types =
                    static_cast<const xcb_atom_t*>(xcb_get_property_value(type.get()));
                const int count = xcb_get_property_value_length(type.get()) / 4;
                if (std::find(types, types + count, m_wantedType) != types + count)
                    m_found.insert(windows[i]);
            } else if (type && !(state && state->type != XCB_ATOM_NONE) &&
                       m_visited.insert(windows[i]).second) {
                frames.push_back(windows[i]);
            }
        }
        return childrenOf(m_connection, frames);
    }

    XcbReply<xcb_get_property_reply_t> propertyReply(xcb_get_property_cookie_t cookie) const {
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, &error));
        std::free(error);  // a window that is gone meanwhile is simply not there
        return reply;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_typeProperty;
    xcb_atom_t m_wantedType;
    xcb_atom_t m_clientState = atomIfKnown(m_connection, "WM_STATE");
    std::set<xcb_window_t> m_found;
    std::set<xcb_window_t> m_visited;
};

}  // namespace

std::vector<DesktopWindow> X11DesktopWindows::find(DesktopWindowKind kind) {
    const std::shared_ptr<XcbConnection> x = XcbConnection::ofQt();
    if (!x) return {};
    xcb_connection_t* connection = x->get();
    std::vector<DesktopWindow> found;
    for (xcb_window_t window : DesktopWindowSearch(connection, kind).find(x->screen().root)) {
        if (const std::optional<bool> isMapped = mapped(connection, window))
            found.push_back({window, *isMapped});
    }
    return found;
}

void X11DesktopWindows::show(DesktopWindowKind kind, bool visible) {
    const std::shared_ptr<XcbConnection> x = XcbConnection::ofQt();
    if (!x) return;
    xcb_connection_t* connection = x->get();
    // Hide marks each window it unmaps; Show maps only marked ones, so windows their owners
    // keep unmapped stay so, and the mark outlives a copy that ends before its Show.
    const xcb_atom_t hiddenMark = atomIfKnown(connection, kHiddenMark, !visible);
    if (hiddenMark == XCB_ATOM_NONE) return;  // no window was ever marked
    const std::vector<xcb_window_t> windows =
        DesktopWindowSearch(connection, kind).find(x->screen().root);
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_window_t window : windows) {
        if (visible) {
            if (!hasProperty(connection, window, hiddenMark)) continue;
            // Mapped before the mark goes: a copy that ends in between leaves the window
            // shown, never hidden for good.
            cookies.push_back(xcb_map_window_checked(connection, window));
            cookies.push_back(xcb_delete_property_checked(connection, window, hiddenMark));
        } else {
            if (mapped(connection, window) != true) continue;
            const std::uint32_t mark = 1;
            cookies.push_back(xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window,
                                                          hiddenMark, XCB_ATOM_CARDINAL, 32, 1,
                                                          &mark));
            cookies.push_back(xcb_unmap_window_checked(connection, window));
        }
    }
    // The results are not examined: a window that went away meanwhile is as good as hidden.
    for (xcb_void_cookie_t cookie : cookies) std::free(xcb_request_check(connection, cookie));
    xcb_flush(connection);
}

}  // namespace platform::x11
