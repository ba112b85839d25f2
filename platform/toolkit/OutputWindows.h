#pragma once

class QScreen;
class QWidget;

namespace platform {

struct OutputPlace;

// The screen Qt shows the output as: the one of its name, else the one at its place; the
// primary screen where none is.
QScreen& screenOf(const OutputPlace& output);

// Once a full-screen window is shown: on Wayland, makes sure it stands on that output, which
// Qt leaves to the compositor (it picks the output the window first appeared on).
void keepFullScreenOn(QWidget& window, QScreen& screen);

}  // namespace platform
