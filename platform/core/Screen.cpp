/*
 * Measures the whole screen in pixels and in twips. The pixel size comes from the root window
 * where a backend gives it, else from Qt's virtual size; the twips sizes multiply those pixels by
 * factors taken from the primary screen's logical DPI. Nothing is cached here, so each call asks
 * again.
 */
#include "platform/core/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/core/DisplayBackends.h"
#include "platform/core/PlatformError.h"

namespace platform::Screen {

namespace {

QScreen& primary() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw PlatformError("No screen");
    return *screen;
}

QSize pixelSize() {
    // The root window is exact where Qt's scaled geometry rounds.
    const auto root = makeRootWindowBackend();
    if (const auto size = root ? root->size() : std::nullopt) return *size;
    // The fallback can be a pixel off: 1707 units at a ratio of 1.5 give 2560.5, rounded to 2561.
    const QSize widgetUnits = primary().virtualSize();
    const double ratio = PixelsPerWidgetUnit();
    return {static_cast<int>(std::lround(widgetUnits.width() * ratio)),
            static_cast<int>(std::lround(widgetUnits.height() * ratio))};
}

}  // namespace

void chooseWholeScaleFactors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::RoundPreferFloor);
}

double PixelsPerWidgetUnit() { return primary().devicePixelRatio(); }

// Qt's logical DPI counts its widget units; the screen has ratio times as many pixels.
float TwipsPerPixelX() {
    // At 120 logical DPI and ratio 1 this is 1440 / 120 = 12.
    return static_cast<float>(1440.0 / (primary().logicalDotsPerInchX() * PixelsPerWidgetUnit()));
}
float TwipsPerPixelY() {
    return static_cast<float>(1440.0 / (primary().logicalDotsPerInchY() * PixelsPerWidgetUnit()));
}
int PixelWidth() { return pixelSize().width(); }
int PixelHeight() { return pixelSize().height(); }
float Width() { return static_cast<float>(PixelWidth()) * TwipsPerPixelX(); }
float Height() { return static_cast<float>(PixelHeight()) * TwipsPerPixelY(); }

}  // namespace platform::Screen
