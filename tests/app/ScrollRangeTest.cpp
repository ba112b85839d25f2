/*
 * Pins the arithmetic that turns an image size in pixels and a viewport in twips into a scroll
 * range whose maximum fits a signed 16-bit value. The step sizes are checked alone through
 * setScrollSteps, then together with the range through computeScrollRange, and last at the point
 * where one twip per unit no longer fits.
 */
#include <gtest/gtest.h>

#include "app/ScrollRange.h"

using app::computeScrollRange;
using app::ScrollRange;

TEST(ScrollRangeTest, StepsAreATwentiethAndAFifthPlusOneRoundedHalfToEven) {
    // The one is added before rounding: 10 gives 10 / 20 + 1 = 1.5, so 2, while 30 gives 2.5, also
    // 2.
    const struct {
        int max, smallChange, largeChange;
    } cases[] = {{0, 1, 1},  {9, 1, 3},   {10, 2, 3},    {15, 2, 4},
                 {30, 2, 7}, {50, 4, 11}, {300, 16, 61}, {32767, 1639, 6554}};
    for (const auto& c : cases) {
        ScrollRange range;
        range.max = static_cast<std::int16_t>(c.max);
        app::setScrollSteps(range);
        EXPECT_EQ(range.smallChange, c.smallChange) << "max " << c.max;
        EXPECT_EQ(range.largeChange, c.largeChange) << "max " << c.max;
    }
}

TEST(ScrollRangeTest, RangeIsTheImageTwipsBeyondTheViewport) {
    const struct {
        const char* what;
        int imagePixels;
        float viewportTwips;
        int max, smallChange, largeChange, twipsPerUnit;
    } cases[] = {
        {"smaller than the viewport", 100, 4500, 0, 1, 1, 1},
        {"exactly as large as the viewport", 300, 4500, 0, 1, 1, 1},
        {"one pixel taller", 301, 4500, 15, 2, 4, 1},
        {"larger than the inside, not the outside", 301, 4530, 0, 1, 1, 1},
        {"just beyond 16 bits", 2485, 4506, 16384, 820, 3278, 2},
        {"3840 pixels wide", 3840, 7635, 24982, 1250, 4997, 2},
    };
    // At 15 twips per pixel, 2485 pixels are 37275 twips, 32769 beyond the viewport; in units of
    // two twips that is 16384.5, expected as 16384.
    for (const auto& c : cases) {
        const ScrollRange range = computeScrollRange(c.imagePixels, 15, c.viewportTwips);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(range.max, c.max);
        EXPECT_EQ(range.smallChange, c.smallChange);
        EXPECT_EQ(range.largeChange, c.largeChange);
        EXPECT_EQ(range.twipsPerUnit, c.twipsPerUnit);
    }
}

TEST(ScrollRangeTest, SixteenBitBoundaryKeepsTwipUnitsUpToTheLastValue) {
    // 32767 twips beyond the viewport still fit: one twip per step.
    const ScrollRange atLimit = computeScrollRange(2200, 15, 33000 - 32767);
    EXPECT_EQ(atLimit.max, 32767);
    EXPECT_EQ(atLimit.twipsPerUnit, 1);
    // One twip more needs the coarser unit, and the whole image stays reachable.
    const ScrollRange beyond = computeScrollRange(2200, 15, 33000 - 32768);
    EXPECT_EQ(beyond.twipsPerUnit, 2);
    EXPECT_EQ(beyond.max, 16384);
    EXPECT_GE(beyond.max * beyond.twipsPerUnit, 32768);
}
