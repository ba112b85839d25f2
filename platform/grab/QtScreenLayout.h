#pragma once

#include <QSize>

#include "platform/core/DesktopLayout.h"

namespace platform {

// The layout of a whole-desktop picture that a desktop made of its own (the screenshot
// portal, KWin), from Qt's screens as they stand at the grab: the picture holds Qt's
// desktop at one scale throughout, its width over the desktop's width in Qt's units. The
// output at the desktop's top-left corner comes first (else the primary one). Without Qt's
// GUI side, the picture as its one output. Qt's units are left unknown: a window on an
// output measures the picture by its own ratio of device pixels.
DesktopLayout layoutOfQtScreens(QSize picture);

}  // namespace platform
