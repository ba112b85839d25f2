/*
 * Works out a bar's range from how far the image exceeds the viewport, then derives the steps from
 * that range.
 */
#include "ScrollRange.h"

#include <limits>

#include "platform/core/Rounding.h"

namespace app {

namespace {
constexpr std::int32_t kLargestBarValue = std::numeric_limits<std::int16_t>::max();
}

void setScrollSteps(ScrollRange& range) {
    range.smallChange = platform::toInteger(static_cast<double>(range.max) / 20 + 1);
    range.largeChange = platform::toInteger(static_cast<double>(range.max) / 5 + 1);
}

ScrollRange computeScrollRange(int imagePixels, float twipsPerPixel, float viewportTwips) {
    ScrollRange range;
    const float imageTwips = static_cast<float>(imagePixels) * twipsPerPixel;
    if (!(imageTwips < viewportTwips)) {
        const std::int32_t overflow = platform::toLong(imageTwips - viewportTwips);
        // Rounds up so that the quotient fits 16 bits: an overflow of 100000 gives 4 twips per
        // unit and a max of 25000, with steps of 1251 and 5001. An exact fit gives 0 here, which
        // must become 1 before the division below.
        range.twipsPerUnit = (overflow + kLargestBarValue - 1) / kLargestBarValue;
        if (range.twipsPerUnit < 1) range.twipsPerUnit = 1;
        range.max = static_cast<std::int16_t>(
            platform::toLong(static_cast<double>(overflow) / range.twipsPerUnit));
    }
    setScrollSteps(range);
    return range;
}

}  // namespace app
