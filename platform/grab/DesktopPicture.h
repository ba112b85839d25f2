#pragma once

#include <QImage>

namespace platform {

// Returns once the compositor has had every change to this program's windows and has
// drawn the screen once more since, so a window hidden just before is off the screen.
void waitForCompositorFrame();

// Whether the program has windows the compositor must take off the screen before a grab;
// a grab from the command line has none.
bool programHasWindows();

// The rectangle (left, top, width, height) of a picture of the whole Wayland desktop in
// device pixels, the rectangle given in the program's pixels: the desktop's widget units
// at the primary screen's ratio, so the same where Qt's units are logical (sway, KDE) and
// half as many at scale 2 where Qt takes mutter's device-pixel layout for units (GNOME).
QImage cutFromDesktopPicture(const QImage& desktop, int left, int top, int width, int height);

}  // namespace platform
