/*
 * Maps the outputs onto a whole-desktop picture by scaling Qt's screen geometry, and asks Wayland
 * to hold a full-screen window on a given output.
 */
#include "platform/toolkit/DesktopOutputs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/core/PlatformError.h"
#include "platform/wayland/WaylandDisplay.h"

namespace platform {

std::vector<DesktopOutput> desktopOutputs(const QSize& picture) {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) throw PlatformError("No screen");
    const QRect desktop = primary->virtualGeometry();
    // With a desktop 3840 units wide and a picture 5760 pixels wide the scale is 1.5, so a screen
    // at x 1920 starts at pixel 2880. A desktop without width falls back to 1.
    const double scale = desktop.width() > 0 ? double(picture.width()) / desktop.width() : 1.0;
    const auto inPicture = [&](const QRect& units) {
        const QRectF exact(QPointF(units.topLeft() - desktop.topLeft()) * scale,
                           QSizeF(units.size()) * scale);
        return exact.toRect();
    };
    // Null when no screen covers the corner, as with staggered monitors.
    QScreen* first = QGuiApplication::screenAt(desktop.topLeft());
    if (!first) first = primary;
    std::vector<DesktopOutput> outputs{{first, inPicture(first->geometry())}};
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != first) outputs.push_back({screen, inPicture(screen->geometry())});
    return outputs;
}

void keepFullScreenOn(QWidget& window, QScreen& screen) {
    // A widget has no window handle before its native window exists, so an earlier call does
    // nothing.
    if (QWindow* handle = window.windowHandle()) wayland::fullScreenOnOutput(*handle, screen);
}

}  // namespace platform
