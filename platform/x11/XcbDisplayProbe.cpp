/*
 * Tests whether an X display accepts a connection, using a short-lived one, and describes the root
 * visual of Qt's screen when its depth and class fall outside those Qt can paint.
 */
#include "platform/x11/XcbDisplayProbe.h"

#include <xcb/xcb.h>

#include "platform/x11/XcbConnection.h"

namespace platform::x11 {

namespace {

QString className(std::uint8_t visualClass) {
    switch (visualClass) {
        case XCB_VISUAL_CLASS_STATIC_GRAY:
            return QStringLiteral("StaticGray");
        case XCB_VISUAL_CLASS_GRAY_SCALE:
            return QStringLiteral("GrayScale");
        case XCB_VISUAL_CLASS_STATIC_COLOR:
            return QStringLiteral("StaticColor");
        case XCB_VISUAL_CLASS_PSEUDO_COLOR:
            return QStringLiteral("PseudoColor");
        case XCB_VISUAL_CLASS_TRUE_COLOR:
            return QStringLiteral("TrueColor");
        default:
            return QStringLiteral("DirectColor");
    }
}

}  // namespace

bool XcbDisplayProbe::serverAnswers(const QByteArray& displayName) {
    // xcb reads an empty name as DISPLAY, so the answer would be about a display the caller did
    // not name.
    if (displayName.isEmpty()) return false;
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    // Needed after a failed connect too, as xcb returns an object either way.
    xcb_disconnect(connection);
    return answers;
}

std::optional<QString> XcbDisplayProbe::screenQtCannotPaint() {
    const std::shared_ptr<XcbConnection> connection = XcbConnection::ofQt();
    if (!connection) return std::nullopt;
    const int depth = connection->screen().root_depth;
    const std::uint8_t visualClass = connection->rootVisual()._class;
    // Qt's backing store paints 8-bit screens only through a grey ramp, and deeper ones
    // only as red, green and blue bits; a colormap has no image format of its own.
    const bool rgb =
        visualClass == XCB_VISUAL_CLASS_TRUE_COLOR || visualClass == XCB_VISUAL_CLASS_DIRECT_COLOR;
    // A 24-bit TrueColor screen passes and gives nothing; an 8-bit PseudoColor one fails both
    // tests and comes back as "8-bit PseudoColor". TrueColor at 8 bits fails as well, being under
    // 15.
    const bool paintable =
        (rgb && depth >= 15) || (depth == 8 && visualClass == XCB_VISUAL_CLASS_GRAY_SCALE);
    if (paintable) return std::nullopt;
    return QStringLiteral("%1-bit %2").arg(depth).arg(className(visualClass));
}

}  // namespace platform::x11
