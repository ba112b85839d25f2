#include <cmath>

#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

using testing_support::waitFor;

using ImageViewerTest = MainWindowFixture;

TEST_F(ImageViewerTest, WindowIsKeptAtItsMinimumSize) {
    window->setWidth(2500);
    window->setHeight(1500);
    ASSERT_TRUE(waitFor([&] { return window->Height() >= 2000 - 15; }));
    // Sizes are whole pixels: 4000 twips are 267 pixels at 15 twips per pixel.
    EXPECT_NEAR(window->Width(), 4000, 15);
    EXPECT_NEAR(window->Height(), 2000, 15);
}

TEST_F(ImageViewerTest, BarsMoveTheImageToTheirOffsets) {
    window->Picture2->setPicture(solidPicture(900, 800));
    window->viewer().RefreshScrollBars();  // shows both bars and lays out once
    window->viewer().RefreshScrollBars();  // ranges for the laid-out viewport
    auto& v = *window->VScroll1;
    auto& h = *window->HScroll1;
    ASSERT_TRUE(v.Visible());
    ASSERT_TRUE(h.Visible());
    const float viewportHeight = window->Picture1->Height() / 15;
    const float viewportWidth = window->Picture1->Width() / 15;
    EXPECT_EQ(v.Max(), std::lround(800 * 15 - window->Picture1->Height()));

    const struct {
        int value;
        float expectedTop;
    } vertical[] = {
        {1, -4},  // the image jumps four pixels as soon as the bar leaves 0
        {150, -14},
        {v.Max(), -(800 - viewportHeight + 4)},
        {0, 0},
    };
    for (const auto& c : vertical) {
        v.setValue(c.value);
        EXPECT_NEAR(window->Picture2->Top(), c.expectedTop, 0.5) << "value " << c.value;
    }
    const struct {
        int value;
        float expectedLeft;
    } horizontal[] = {
        {1, -4},
        {300, -24},
        {h.Max(), -(900 - viewportWidth + 5)},
        {0, 0},
    };
    for (const auto& c : horizontal) {
        h.setValue(c.value);
        EXPECT_NEAR(window->Picture2->Left(), c.expectedLeft, 0.5) << "value " << c.value;
    }
}

TEST_F(ImageViewerTest, ShowingABarLaysOutOnceAndKeepsTheEarlierRanges) {
    const float viewportBefore = window->Picture1->Width();
    // Wider than the viewport only once the vertical bar has taken its room.
    const int width = static_cast<int>(viewportBefore / 15) - 5;
    window->Picture2->setPicture(solidPicture(width, 2000));

    window->viewer().RefreshScrollBars();
    EXPECT_TRUE(window->VScroll1->Visible());
    EXPECT_LT(window->Picture1->Width(), viewportBefore);
    EXPECT_FALSE(window->HScroll1->Visible());
    EXPECT_EQ(window->HScroll1->Max(), 0);

    window->viewer().RefreshScrollBars();
    EXPECT_TRUE(window->HScroll1->Visible());
    EXPECT_GT(window->HScroll1->Max(), 0);
}

TEST_F(ImageViewerTest, ImagesBeyondSixteenBitsOfRangeScrollToTheirFarEnd) {
    window->Picture2->setPicture(solidPicture(3840, 2160));
    window->viewer().RefreshScrollBars();
    window->viewer().RefreshScrollBars();
    auto& h = *window->HScroll1;
    ASSERT_TRUE(h.Visible());
    EXPECT_EQ(window->viewer().horizontalTwipsPerUnit(), 2);
    const float viewportWidth = window->Picture1->Width() / 15;

    h.setValue(h.Max());
    EXPECT_NEAR(window->Picture2->Left(), -(3840 - viewportWidth + 5), 0.5);
    // One step short of the end is within a pixel or so of it, not stuck at 2184 pixels.
    h.setValue(h.Max() - 1);
    EXPECT_NEAR(window->Picture2->Left(), -((h.Max() - 1) * 2 / 15.0f + 4), 0.5);
    EXPECT_LT(window->Picture2->Left(), -(3840 - viewportWidth - 2));
}

TEST_F(ImageViewerTest, AnEmptyPictureLeavesNoBlankBoxAndNoBars) {
    window->Picture2->setPicture(solidPicture(900, 800));
    window->viewer().RefreshScrollBars();
    window->viewer().RefreshScrollBars();
    ASSERT_TRUE(window->HScroll1->Visible() && window->VScroll1->Visible());

    window->Picture2->setPicture(platform::PictureObject());
    window->viewer().RefreshScrollBars();
    window->viewer().RefreshScrollBars();
    EXPECT_FALSE(window->HScroll1->Visible());
    EXPECT_FALSE(window->VScroll1->Visible());
    // Its border at most, not a box of the old picture's size (15 twips a pixel here).
    EXPECT_LE(window->Picture2->Width(), 4 * 15);
    EXPECT_LE(window->Picture2->Height(), 4 * 15);
}
