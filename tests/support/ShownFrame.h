#pragma once

#include <QRect>
#include <QWidget>

namespace testing_support {

// Where the window stands on the screen as the X server draws it: the window manager's
// frame window with its border, or the window itself where no manager frames it. Qt's
// own frame geometry follows the manager's frame-extents property, which some managers
// leave out or set late. An empty rectangle when the window is not known to the server.
QRect shownFrame(WId window);
inline QRect shownFrame(QWidget& window) { return shownFrame(window.winId()); }

// Waits until the window stands still on the screen: the manager has framed it and the
// program has placed it in that frame (without a frame estimate, fluxbox, that is a
// resize a moment after the window shows).
bool waitUntilFrameSettles(QWidget& window);

}  // namespace testing_support
