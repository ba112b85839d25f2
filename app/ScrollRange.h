#pragma once

#include <cstdint>

namespace app {

// What a scroll bar of the image view is set to for one image and viewport size.
// Bar values count twips of the image that do not fit. A range beyond 16 bits would
// leave the far part of a large image out of reach, so such a bar counts in a coarser
// unit: twipsPerUnit twips per bar step, chosen so the range fits.
struct ScrollRange {
    std::int16_t max = 0;
    std::int16_t smallChange = 1;
    std::int16_t largeChange = 1;
    std::int32_t twipsPerUnit = 1;
};

ScrollRange computeScrollRange(int imagePixels, float twipsPerPixel, float viewportTwips);

// The steps for a range: a twentieth and a fifth of it, plus one, rounded half to even.
void setScrollSteps(ScrollRange& range);

}  // namespace app
