#pragma once

// The screen object: the whole X screen (all monitors, the root window) measured in
// twips, and the twips-per-pixel factors that convert between forms (twips) and picture
// surfaces (pixels). A pixel is a device pixel of the screen whatever Qt's scale factor;
// a twip is 1/1440 inch at the screen's logical DPI, so 15 per pixel at 96 DPI unscaled
// and 7.5 when Qt scales by 2.
namespace platform::Screen {

float TwipsPerPixelX();
float TwipsPerPixelY();
float Width();
float Height();

// The whole screen in pixels, exactly: Width() / TwipsPerPixelX() without rounding the
// factor, which is not a whole number at most DPIs.
int PixelWidth();
int PixelHeight();

// Device pixels per unit of Qt's widget geometry: 1 unless Qt scales the program.
double PixelsPerWidgetUnit();

// Before the application object exists: Qt scales by whole factors only (a DPI of 120
// or 150 gives 1 and larger fonts, 192 gives 2), so every widget and every picture stands
// on whole screen pixels. QT_SCALE_FACTOR_ROUNDING_POLICY still decides where it is set.
void chooseWholeScaleFactors();

}  // namespace platform::Screen
