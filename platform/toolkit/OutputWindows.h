#pragma once

class QRect;
class QScreen;
class QWidget;

namespace platform {

struct OutputPlace;

// The screen Qt shows the output as: the one of its name, else the one at its place; the
// primary screen where none is.
QScreen& screenOf(const OutputPlace& output);

// Once a window is shown, places it at a rectangle of the screen's device pixels. Qt maps a
// window's units to the device's by the scale of the one screen it counts the window on,
// which for a window over monitors of different scales is right on that monitor alone.
void placeInDevicePixels(QWidget& window, const QRect& devicePixels);

// Once a full-screen window is shown: on Wayland, makes sure it stands on that output, which
// Qt leaves to the compositor (it picks the output the window first appeared on).
void keepFullScreenOn(QWidget& window, QScreen& screen);

}  // namespace platform
