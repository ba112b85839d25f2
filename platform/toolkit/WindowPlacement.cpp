/*
 * Compares the name of Qt's platform plugin, so an XWayland client counts as placeable.
 */
#include "platform/toolkit/WindowPlacement.h"

#include <QGuiApplication>

namespace platform {

bool windowsCanBePlaced() { return QGuiApplication::platformName() != QLatin1String("wayland"); }

}  // namespace platform
