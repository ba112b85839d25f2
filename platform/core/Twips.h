#pragma once

#include <cmath>

#include "platform/core/Screen.h"

// Conversions between twips (forms and the controls placed on them) and pixels.
// Geometry is kept in whole pixels, so a value read back is the pixel-snapped one.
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

}  // namespace platform
