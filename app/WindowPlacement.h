#pragma once

#include <QString>
#include <cstdint>

namespace app {

// The main window's caption for an instance number.
QString InstanceCaption(std::int32_t instanceNumber);

// Stores the window's outer placement in twips, each value rounded to the nearest whole
// twip with a half going to the even neighbour.
void SavePlacement(float left, float top, float width, float height);

// Hands the instance number to the next copy started, by hand or by New Window.
void SaveNextInstanceNumber(std::int32_t instanceNumber);

}  // namespace app
