#pragma once

#include <QByteArray>
#include <QImage>

namespace platform::x11 {

// The root window's background on Qt's connection; false when Qt does not run on xcb.
bool setRootBackgroundOnQtConnection(const QImage& image);
// The same on a display of its own; the connection stays open until the next call for
// that display or the end of the process, so an installed colormap stays too.
bool setRootBackgroundOnDisplay(const QByteArray& displayName, const QImage& image);

}  // namespace platform::x11
