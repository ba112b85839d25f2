#pragma once

#include <xcb/xcb.h>

#include <QMargins>
#include <QRect>
#include <QRegion>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

class XcbConnection;

// The window manager's frame around the program's top-level windows, read from the
// frame-extents property, and the wait until a hidden window has left the screen.
// Property reads go over Qt's connection, so they follow Qt's own requests in order; the
// wait watches events on a connection of its own, as Qt's reader thread would take them
// from Qt's.
class X11WindowFrame final : public WindowFrameBackend {
public:
    // The one instance of this process; nullptr when Qt does not run on xcb or its server
    // has gone.
    static X11WindowFrame* instance();

    std::optional<QMargins> extents(WId client, bool askEstimate) override;
    void hideAndWait(WId client, const std::function<void()>& hide) override;
    // Runs a change of what the screen shows, and where a compositing manager runs,
    // returns once it has painted the area again (bounded like a hide).
    void repaintAndWait(const std::function<void()>& change, const QRect& area);

    X11WindowFrame(std::shared_ptr<XcbConnection> qtConnection,
                   std::shared_ptr<XcbConnection> ownConnection);
    ~X11WindowFrame() override;

private:
    std::optional<QMargins> readExtents(xcb_window_t client) const;
    std::optional<QMargins> extentsOfFramed(xcb_window_t client) const;
    bool windowManagerRuns() const;
    bool compositorRuns() const;
    static xcb_window_t topLevelOf(const XcbConnection& connection, xcb_window_t client);
    // Runs the change, then waits for the window's unmap (unless none) and, with a
    // compositor, until it has painted the area and then nothing for a while.
    void changeAndWait(const std::function<void()>& change, xcb_window_t unmapOf, QRegion toRepaint,
                       bool compositing);

    std::shared_ptr<XcbConnection> m_qt;
    std::shared_ptr<XcbConnection> m_own;  // none when the display cannot be opened twice
    xcb_atom_t m_frameExtents;
    xcb_atom_t m_requestFrameExtents;
    xcb_atom_t m_supportingWmCheck;
    xcb_atom_t m_compositorSelection;
    int m_damageEvents = -1;  // first event number of the Damage extension; -1 without it
};

}  // namespace platform::x11
