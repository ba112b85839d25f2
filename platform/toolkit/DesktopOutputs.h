#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QScreen;
class QWidget;

namespace platform {

// One output (monitor) of the desktop as the whole-desktop picture holds it.
struct DesktopOutput {
    QScreen* screen;
    // The output's part of the picture, in the picture's pixels: the desktop's top-left
    // corner is (0, 0).
    QRect area;
};

// Every output, the one at the desktop's top-left corner first (else the primary one),
// with its part of a whole-desktop picture of the given size. Wayland's screenshot holds
// the desktop's layout at one scale throughout, that of its picture's width over the
// desktop's width in Qt's units, as the portal grab cuts it.
std::vector<DesktopOutput> desktopOutputs(const QSize& picture);

// Once a full-screen window is shown: on Wayland, makes sure it stands on that output, which
// Qt leaves to the compositor (it picks the output the window first appeared on).
void keepFullScreenOn(QWidget& window, QScreen& screen);

}  // namespace platform
