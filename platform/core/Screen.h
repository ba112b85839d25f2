#pragma once

// The screen object: the whole X screen (all monitors, the root window) measured in
// twips, and the twips-per-pixel factors that convert between forms (twips) and picture
// surfaces (pixels). A twip is 1/1440 inch at the screen's logical DPI, so 15 at 96 DPI.
namespace platform::Screen {

float TwipsPerPixelX();
float TwipsPerPixelY();
float Width();
float Height();

}  // namespace platform::Screen
