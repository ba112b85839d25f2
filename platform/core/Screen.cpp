#include "platform/core/Screen.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/core/PlatformError.h"

namespace platform::Screen {

namespace {
QScreen& primary() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw PlatformError("No screen");
    return *screen;
}
}  // namespace

float TwipsPerPixelX() { return static_cast<float>(1440.0 / primary().logicalDotsPerInchX()); }
float TwipsPerPixelY() { return static_cast<float>(1440.0 / primary().logicalDotsPerInchY()); }
float Width() { return static_cast<float>(primary().virtualSize().width()) * TwipsPerPixelX(); }
float Height() { return static_cast<float>(primary().virtualSize().height()) * TwipsPerPixelY(); }

}  // namespace platform::Screen
