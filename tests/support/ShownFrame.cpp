/*
 * Asks the X server directly, over a connection opened for each call, and polls that answer
 * together with Qt's own geometry to tell when both have stopped changing.
 */
#include "ShownFrame.h"

#include <xcb/xcb.h>

#include <memory>
#include <utility>

#include "OwnedReply.h"
#include "TestEnvironment.h"

namespace testing_support {

QRect shownFrame(WId window) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* x = connection.get();
    if (xcb_connection_has_error(x)) return {};
    auto top = static_cast<xcb_window_t>(window);
    // For a window inside a frame, the first pass moves up to the frame and the second stops
    // there, its parent being the root.
    for (;;) {
        const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, top), nullptr));
        if (!tree) return {};
        if (tree->parent == tree->root || tree->parent == XCB_NONE) break;
        top = tree->parent;
    }
    const auto geometry = owned(xcb_get_geometry_reply(x, xcb_get_geometry(x, top), nullptr));
    if (!geometry) return {};
    // X leaves the border out of the size: width 100 with border 2 gives 104.
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

bool waitUntilFrameSettles(QWidget& window) {
    std::pair<QRect, QRect> last;
    int steady = 0;
    return waitFor([&] {
        const std::pair now(shownFrame(window), window.geometry());
        // A single change restarts the count.
        steady = now == last ? steady + 1 : 0;
        last = now;
        return steady >= 20;
    });
}

}  // namespace testing_support
