/*
 * Opens an X connection of its own for each object and creates one window on it, marked as a
 * desktop or a dock and mapped on request. The window belongs to that connection, so destroying
 * the object disconnects and the server then removes the window. A missing display ends
 * construction with an exception.
 */
#include "DesktopTestWindow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testing_support {

struct DesktopTestWindow::Client {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect hands back an object even when it fails, so this is needed too when the
    // constructor throws for want of a display.
    ~Client() { xcb_disconnect(connection); }

    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
};

DesktopTestWindow::DesktopTestWindow(Type type, const QRect& geometry, bool mapped)
    : m_client(std::make_unique<Client>()) {
    xcb_connection_t* connection = m_client->connection;
    if (xcb_connection_has_error(connection)) throw std::runtime_error("no X display");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_id = xcb_generate_id(connection);
    const std::uint32_t background = screen->black_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_id, screen->root,
                      std::int16_t(geometry.x()), std::int16_t(geometry.y()),
                      std::uint16_t(geometry.width()), std::uint16_t(geometry.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &background);
    const xcb_atom_t windowType = m_client->atom(
        type == Type::Desktop ? "_NET_WM_WINDOW_TYPE_DESKTOP" : "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_id,
                        m_client->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &windowType);
    if (mapped) xcb_map_window(connection, m_id);
    // Waiting for any reply sends the buffered requests and shows that the server has handled
    // them, so other clients can find the window as soon as the constructor returns.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

DesktopTestWindow::~DesktopTestWindow() = default;

}  // namespace testing_support
