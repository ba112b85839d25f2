#pragma once

#include <QRect>
#include <QRectF>
#include <cmath>

#include "platform/core/Screen.h"

// Conversions between twips (forms and the controls placed on them), pixels (device
// pixels of the screen, the unit of picture surfaces) and widget units (Qt's geometry,
// which Qt scales to pixels by Screen::PixelsPerWidgetUnit). Geometry is kept in whole
// units, so a value read back is the snapped one.
namespace platform {

inline int twipsToPixelsX(double twips) {
    return static_cast<int>(std::nearbyint(twips / Screen::TwipsPerPixelX()));
}
inline int twipsToPixelsY(double twips) {
    return static_cast<int>(std::nearbyint(twips / Screen::TwipsPerPixelY()));
}
inline float pixelsToTwipsX(int pixels) {
    return static_cast<float>(pixels) * Screen::TwipsPerPixelX();
}
inline float pixelsToTwipsY(int pixels) {
    return static_cast<float>(pixels) * Screen::TwipsPerPixelY();
}

// Twips straight to widget units and back, for windows and plain widgets: no detour
// through pixels, whose rounding would move them.
inline int twipsToWidgetX(double twips) {
    return static_cast<int>(
        std::nearbyint(twips / (Screen::TwipsPerPixelX() * Screen::PixelsPerWidgetUnit())));
}
inline int twipsToWidgetY(double twips) {
    return static_cast<int>(
        std::nearbyint(twips / (Screen::TwipsPerPixelY() * Screen::PixelsPerWidgetUnit())));
}
inline float widgetToTwipsX(int units) {
    return static_cast<float>(units * Screen::TwipsPerPixelX() * Screen::PixelsPerWidgetUnit());
}
inline float widgetToTwipsY(int units) {
    return static_cast<float>(units * Screen::TwipsPerPixelY() * Screen::PixelsPerWidgetUnit());
}

// The widget units that hold a rectangle of pixels: its corner rounded, its size rounded
// up, so the pixels always fit.
inline QRect pixelsToWidget(const QRect& pixels) {
    const double ratio = Screen::PixelsPerWidgetUnit();
    const auto corner = [ratio](int v) { return static_cast<int>(std::lround(v / ratio)); };
    const auto span = [ratio](int v) { return static_cast<int>(std::ceil(v / ratio - 1e-9)); };
    return {corner(pixels.x()), corner(pixels.y()), span(pixels.width()), span(pixels.height())};
}
inline QRect widgetToPixels(const QRect& units) {
    const double ratio = Screen::PixelsPerWidgetUnit();
    return QRectF(units.x() * ratio, units.y() * ratio, units.width() * ratio,
                  units.height() * ratio)
        .toRect();
}

}  // namespace platform
