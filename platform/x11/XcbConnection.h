#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <memory>

namespace platform::x11 {

// A connection to an X server and the facts about its screen that grabs need.
// Qt's own connection is borrowed, so requests made here stay in order with the hides
// and moves Qt sends for the program's windows; another display's connection is owned.
class XcbConnection {
public:
    // Qt's connection, or nullptr when Qt does not run on xcb.
    static std::shared_ptr<XcbConnection> ofQt();
    // A new connection to the named display; throws PlatformError when it cannot be opened.
    static std::shared_ptr<XcbConnection> open(const QByteArray& displayName);
    // A second connection to the display Qt runs on, or nullptr when none opens.
    static std::shared_ptr<XcbConnection> openBesideQt();

    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;
    ~XcbConnection();

    xcb_connection_t* get() const { return m_connection; }
    const xcb_setup_t* setup() const { return xcb_get_setup(m_connection); }
    const xcb_screen_t& screen() const { return *m_screen; }
    const xcb_visualtype_t& rootVisual() const { return *m_rootVisual; }
    // False once Qt has closed a borrowed connection; the server has then dropped
    // everything this program attached to it.
    bool isAlive() const;
    bool hasShmExtension() const;
    // Flushes and waits for a round trip, so every earlier request has been handled.
    void sync() const;

private:
    XcbConnection(xcb_connection_t* connection, int screenNumber, bool owned);

    xcb_connection_t* m_connection;
    bool m_owned;
    const xcb_screen_t* m_screen = nullptr;
    const xcb_visualtype_t* m_rootVisual = nullptr;
};

}  // namespace platform::x11
