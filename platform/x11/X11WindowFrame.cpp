#include "platform/x11/X11WindowFrame.h"

#include <poll.h>
#include <xcb/damage.h>

#include <QRegion>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/PlatformError.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// How long a hide or a repaint may take to reach the screen, and a frame estimate to arrive.
constexpr auto kScreenBound = std::chrono::milliseconds(500);
constexpr auto kEstimateBound = std::chrono::milliseconds(200);
// No paint for this long after the last one: a compositor's fade has ended (three frames
// at 60 Hz).
constexpr auto kQuietAfterPaint = std::chrono::milliseconds(50);

xcb_atom_t internAtom(xcb_connection_t* x, const std::string& name) {
    xcb_generic_error_t* error = nullptr;
    const auto reply = requireReply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, quint16(name.size()), name.c_str()), &error),
        &error, "InternAtom");
    return reply->atom;
}

int screenNumberOf(const XcbConnection& connection) {
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(connection.setup()); it.rem;
         xcb_screen_next(&it), ++number) {
        if (it.data->root == connection.screen().root) return number;
    }
    return 0;
}

// The event's kind, whether the server or another client sent it.
int eventType(const xcb_generic_event_t* event) { return event->response_type & 0x7f; }

}  // namespace

X11WindowFrame* X11WindowFrame::instance() {
    static const std::unique_ptr<X11WindowFrame> frame = []() -> std::unique_ptr<X11WindowFrame> {
        std::shared_ptr<XcbConnection> qt = XcbConnection::ofQt();
        if (!qt) return nullptr;
        // Without one, a hide waits only until the server has handled it.
        std::shared_ptr<XcbConnection> own = XcbConnection::openBesideQt();
        try {
            return std::make_unique<X11WindowFrame>(std::move(qt), std::move(own));
        } catch (const PlatformError&) {
            // The server went away under the program; Qt ends it in a moment.
            return nullptr;
        }
    }();
    return frame.get();
}

X11WindowFrame::X11WindowFrame(std::shared_ptr<XcbConnection> qtConnection,
                               std::shared_ptr<XcbConnection> ownConnection)
    : m_qt(std::move(qtConnection)), m_own(std::move(ownConnection)) {
    xcb_connection_t* x = m_qt->get();
    m_frameExtents = internAtom(x, "_NET_FRAME_EXTENTS");
    m_requestFrameExtents = internAtom(x, "_NET_REQUEST_FRAME_EXTENTS");
    m_supportingWmCheck = internAtom(x, "_NET_SUPPORTING_WM_CHECK");
    m_compositorSelection = internAtom(x, "_NET_WM_CM_S" + std::to_string(screenNumberOf(*m_qt)));
    if (!m_own) return;
    xcb_connection_t* own = m_own->get();
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(own, &xcb_damage_id);
    if (damage && damage->present) {
        xcb_generic_error_t* error = nullptr;
        const XcbReply<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            own, xcb_damage_query_version(own, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            &error));
        const XcbReply<xcb_generic_error_t> ownedError(error);
        if (version) m_damageEvents = damage->first_event;
    }
}

X11WindowFrame::~X11WindowFrame() = default;

std::optional<QMargins> X11WindowFrame::extents(WId client, bool askEstimate) {
    const auto window = static_cast<xcb_window_t>(client);
    if (!askEstimate) return extentsOfFramed(window);
    if (auto known = readExtents(window)) return known;
    if (!windowManagerRuns()) return std::nullopt;

    xcb_connection_t* x = m_qt->get();
    const xcb_window_t root = m_qt->screen().root;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = m_requestFrameExtents;
    xcb_send_event(x, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(x);
    // The answer is a property change on a window Qt reads events of; asking again is cheaper
    // than taking that event from Qt.
    const auto deadline = Clock::now() + kEstimateBound;
    while (Clock::now() < deadline) {
        if (auto estimate = readExtents(window)) return estimate;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

std::optional<QMargins> X11WindowFrame::readExtents(xcb_window_t client) const {
    xcb_connection_t* x = m_qt->get();
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, client, m_frameExtents, XCB_ATOM_CARDINAL, 0, 4), &error));
    const XcbReply<xcb_generic_error_t> ownedError(error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* value = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom.
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

std::optional<QMargins> X11WindowFrame::extentsOfFramed(xcb_window_t client) const {
    // A shown window counts only once the manager has put it into its frame, and the
    // property only while it agrees with that frame: managers write it a moment after
    // they reparent, and size the new frame a moment after that.
    xcb_window_t frame = XCB_NONE;
    try {
        frame = topLevelOf(*m_qt, client);
    } catch (const PlatformError&) {
        return std::nullopt;  // the window is gone
    }
    if (frame == client) return std::nullopt;
    xcb_connection_t* x = m_qt->get();
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, frame), &error));
    const XcbReply<xcb_generic_error_t> outerError(error);
    error = nullptr;
    const XcbReply<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, client), &error));
    const XcbReply<xcb_generic_error_t> innerError(error);
    error = nullptr;
    const XcbReply<xcb_translate_coordinates_reply_t> offset(xcb_translate_coordinates_reply(
        x, xcb_translate_coordinates(x, client, frame, 0, 0), &error));
    const XcbReply<xcb_generic_error_t> offsetError(error);
    if (!outer || !inner || !offset) return std::nullopt;
    // The frame window's own border (fluxbox draws one) is part of the frame.
    const int border = outer->border_width;
    const QMargins drawn(offset->dst_x + border, offset->dst_y + border,
                         outer->width - inner->width - offset->dst_x + border,
                         outer->height - inner->height - offset->dst_y + border);
    // Where the manager publishes no extents, its frame window is all there is to go by.
    const std::optional<QMargins> said = readExtents(client);
    if (!said) return drawn;
    return said == drawn ? said : std::nullopt;
}

bool X11WindowFrame::windowManagerRuns() const {
    xcb_connection_t* x = m_qt->get();
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x, xcb_get_property(x, 0, m_qt->screen().root, m_supportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
        &error));
    const XcbReply<xcb_generic_error_t> ownedError(error);
    return reply && xcb_get_property_value_length(reply.get()) == 4;
}

bool X11WindowFrame::compositorRuns() const {
    xcb_connection_t* own = m_own->get();
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        own, xcb_get_selection_owner(own, m_compositorSelection), &error));
    const XcbReply<xcb_generic_error_t> ownedError(error);
    return reply && reply->owner != XCB_NONE;
}

xcb_window_t X11WindowFrame::topLevelOf(const XcbConnection& connection, xcb_window_t client) {
    // The window manager's frame is the client's ancestor that is a child of the root.
    xcb_connection_t* own = connection.get();
    const xcb_window_t root = connection.screen().root;
    xcb_window_t window = client;
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        const auto tree = requireReply(
            xcb_query_tree_reply(own, xcb_query_tree(own, window), &error), &error, "QueryTree");
        if (tree->parent == root || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
}

void X11WindowFrame::hideAndWait(WId client, const std::function<void()>& hide) {
    if (!m_own) {
        hide();
        m_qt->sync();
        return;
    }
    xcb_connection_t* own = m_own->get();
    const auto window = static_cast<xcb_window_t>(client);
    xcb_window_t topLevel = XCB_NONE;
    try {
        topLevel = topLevelOf(*m_own, window);
        if (topLevel == window && windowManagerRuns()) {
            // Shown a moment ago: the manager is about to frame and map it. Hidden now,
            // its frame could still flash up, so the hide waits for the frame to exist.
            const auto deadline = Clock::now() + kEstimateBound;
            while (topLevel == window && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                topLevel = topLevelOf(*m_own, window);
            }
        }
    } catch (const PlatformError&) {
        // Not known to the server on this connection yet: a plain hide is all there is.
        hide();
        m_qt->sync();
        return;
    }
    const quint32 structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(own, topLevel, XCB_CW_EVENT_MASK, &structure);
    // What the frame covers of the screen is what a compositor must paint again.
    QRegion area;
    const bool compositing = compositorRuns();
    if (compositing) {
        xcb_generic_error_t* error = nullptr;
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(own, xcb_get_geometry(own, topLevel), &error));
        const XcbReply<xcb_generic_error_t> ownedError(error);
        if (geometry) {
            const int border = geometry->border_width;
            area = QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                         geometry->height + 2 * border);
        }
    }
    changeAndWait(hide, topLevel, area, compositing);
    const quint32 none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(own, topLevel, XCB_CW_EVENT_MASK, &none);
    xcb_flush(own);
}

void X11WindowFrame::repaintAndWait(const std::function<void()>& change, const QRect& area) {
    if (!m_own || !compositorRuns()) {
        change();
        m_qt->sync();
        return;
    }
    changeAndWait(change, XCB_NONE, area, true);
}

void X11WindowFrame::changeAndWait(const std::function<void()>& change, xcb_window_t unmapOf,
                                   QRegion toRepaint, bool compositing) {
    xcb_connection_t* own = m_own->get();
    while (auto* stale = xcb_poll_for_event(own)) std::free(stale);
    const xcb_screen_t& screen = m_own->screen();
    toRepaint &= QRect(0, 0, screen.width_in_pixels, screen.height_in_pixels);
    xcb_damage_damage_t damage = XCB_NONE;
    if (compositing && m_damageEvents >= 0) {
        damage = xcb_generate_id(own);
        xcb_damage_create(own, damage, screen.root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    } else {
        toRepaint = QRegion();
    }
    m_own->sync();  // watching before the change is sent, so nothing is missed

    change();
    xcb_flush(m_qt->get());

    // A compositor paints a move or a hide some frames later, and may fade a window out
    // over several frames: the screen counts as final once the area has been painted
    // after the unmap and nothing at all has been painted for a while.
    auto lastPaint = Clock::now();
    bool unmapped = unmapOf == XCB_NONE;
    const auto deadline = Clock::now() + kScreenBound;
    for (;;) {
        const bool settled = toRepaint.isEmpty() &&
                             (damage == XCB_NONE || Clock::now() - lastPaint >= kQuietAfterPaint);
        if ((unmapped && settled) || Clock::now() >= deadline || xcb_connection_has_error(own))
            break;
        xcb_generic_event_t* event = xcb_poll_for_event(own);
        if (!event) {
            auto until = deadline;
            if (unmapped && toRepaint.isEmpty())
                until = std::min(deadline, lastPaint + kQuietAfterPaint);
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
            pollfd readable{xcb_get_file_descriptor(own), POLLIN, 0};
            ::poll(&readable, 1, std::max(0, int(left.count())));
            continue;
        }
        const int type = eventType(event);
        if (type == XCB_UNMAP_NOTIFY &&
            reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == unmapOf) {
            unmapped = true;
        } else if (type == XCB_DESTROY_NOTIFY &&
                   reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == unmapOf) {
            unmapped = true;
        } else if (damage != XCB_NONE && type == m_damageEvents + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            lastPaint = Clock::now();
            // Only what is painted after the unmap shows the screen without the frame.
            if (unmapped)
                toRepaint -=
                    QRect(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
        }
        std::free(event);
    }
    if (damage != XCB_NONE) xcb_damage_destroy(own, damage);
}

}  // namespace platform::x11
