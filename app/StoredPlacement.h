#pragma once

#include <cstdint>

namespace app {

// What the main window keeps in the settings store between runs: its outer place and
// size in twips, and the instance number the next copy takes. Each read gives the
// value's default where nothing usable is stored; each write rounds to the nearest whole
// twip, a half going to the even neighbour.
float ReadStoredLeft();
float ReadStoredTop();
float ReadStoredWidth();
float ReadStoredHeight();

// The place alone, as the capture keeps it while the window is out of the way; whether
// both values were written.
bool SaveStoredPosition(float left, float top);
void SavePlacement(float left, float top, float width, float height);

std::int32_t ReadNextInstanceNumber();
// Hands the instance number to the next copy started, by hand or by New Window.
void SaveNextInstanceNumber(std::int32_t instanceNumber);

}  // namespace app
