/*
 * Wraps an xcb connection, borrowed from Qt or opened here, with the screen and root visual found
 * in its setup data. Both kinds pass through one private constructor, which throws when either is
 * not found, so a constructed object has both. The owned flag decides whether the destructor
 * disconnects.
 */
#include "platform/x11/XcbConnection.h"

#include <xcb/shm.h>

#include <QGuiApplication>
#include <string>

#include "platform/core/PlatformError.h"
#include "platform/x11/XcbReply.h"

namespace platform::x11 {

namespace {

const xcb_screen_t* screenAt(const xcb_setup_t* setup, int screenNumber) {
    // Counts down while walking the roots: 1 returns the second screen, and a number past the last
    // one yields nullptr.
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; --screenNumber, xcb_screen_next(&it)) {
        if (screenNumber == 0) return it.data;
    }
    return nullptr;
}

const xcb_visualtype_t* visualOf(const xcb_screen_t& screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id) return visuals.data;
        }
    }
    return nullptr;
}

// Qt connects to the screen DISPLAY names; its native interface does not say which.
int defaultScreenNumber() {
    int screenNumber = 0;
    char* host = nullptr;
    int display = 0;
    // A null name makes xcb read DISPLAY, so ":0.1" gives screen 1. A return of 0 means the name
    // did not parse; the first screen is used then.
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0) screenNumber = 0;
    std::free(host);
    return screenNumber;
}

}  // namespace

std::shared_ptr<XcbConnection> XcbConnection::ofQt() {
    if (!qGuiApp) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return nullptr;
    return std::shared_ptr<XcbConnection>(
        new XcbConnection(x11->connection(), defaultScreenNumber(), false));
}

std::shared_ptr<XcbConnection> XcbConnection::open(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even when it fails, and that object must still be
        // released.
        xcb_disconnect(connection);
        throw PlatformError("Cannot open X display " + displayName.toStdString());
    }
    return std::shared_ptr<XcbConnection>(new XcbConnection(connection, screenNumber, true));
}

std::shared_ptr<XcbConnection> XcbConnection::openBesideQt() {
    try {
        return open(qgetenv("DISPLAY"));
    } catch (const PlatformError&) {
        return nullptr;
    }
}

XcbConnection::XcbConnection(xcb_connection_t* connection, int screenNumber, bool owned)
    : m_connection(connection), m_owned(owned) {
    // Both pointers lead into setup data that xcb keeps with the connection, so they are valid
    // only as long as it is.
    m_screen = screenAt(setup(), screenNumber);
    if (!m_screen) m_screen = screenAt(setup(), 0);
    m_rootVisual = m_screen ? visualOf(*m_screen, m_screen->root_visual) : nullptr;
    if (!m_rootVisual) {
        // A throwing constructor runs no destructor, so an owned connection is closed here; Qt's
        // stays open.
        if (m_owned) xcb_disconnect(m_connection);
        throw PlatformError("X display without a usable screen");
    }
}

XcbConnection::~XcbConnection() {
    if (m_owned) xcb_disconnect(m_connection);
}

bool XcbConnection::isAlive() const { return m_owned || qGuiApp != nullptr; }

bool XcbConnection::hasShmExtension() const {
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(m_connection, &xcb_shm_id);
    return extension && extension->present;
}

void XcbConnection::sync() const {
    xcb_flush(m_connection);
    xcb_generic_error_t* error = nullptr;
    // The focus itself is not used: the server handles requests in order, so this reply proves the
    // earlier ones are done.
    requireReply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), &error),
                 &error, "GetInputFocus");
}

}  // namespace platform::x11
