#pragma once

#include <QByteArray>
#include <QImage>

namespace platform {

// Shows the image as the root window's background, at the top left and tiled, so that
// tests and benchmarks find a known picture on the whole screen. Returns false where no
// X server is reachable or the image does not suit the screen's pixel layout.
bool setDesktopBackground(const QImage& image);

// The same on another display. On a palette display the image must be Format_Indexed8:
// its indices become the pixels and its colour table the installed colormap, which stays
// while this process runs.
bool setDesktopBackgroundForDisplay(const QByteArray& displayName, const QImage& image);

}  // namespace platform
