/*
 * Finds the Qt screen that stands for an output and corrects a shown window's place below the
 * level of QWidget. The two window functions do nothing while the widget has no window handle.
 */
#include "platform/toolkit/OutputWindows.h"

#include <qpa/qplatformwindow.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/core/DesktopLayout.h"
#include "platform/core/PlatformError.h"
#include "platform/wayland/WaylandDisplay.h"

namespace platform {

QScreen& screenOf(const OutputPlace& output) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (!output.name.isEmpty() && screen->name() == output.name) return *screen;
    // The centre decides, not a corner, so a rectangle that overhangs the screen's edges a little
    // still finds it.
    const QRect place = output.units.isEmpty() ? output.logical : output.units;
    if (QScreen* at = QGuiApplication::screenAt(place.center())) return *at;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) throw PlatformError("No screen");
    return *primary;
}

void placeInDevicePixels(QWidget& window, const QRect& devicePixels) {
    // The platform window takes device pixels directly, so Qt's scale is not applied.
    if (QWindow* handle = window.windowHandle())
        if (QPlatformWindow* native = handle->handle()) native->setGeometry(devicePixels);
}

void keepFullScreenOn(QWidget& window, QScreen& screen) {
    if (QWindow* handle = window.windowHandle()) wayland::fullScreenOnOutput(*handle, screen);
}

}  // namespace platform
