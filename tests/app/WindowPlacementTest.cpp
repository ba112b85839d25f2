/*
 * Checks what closing the main window writes to the settings and where the next window opens
 * because of it. The tests move, maximize or close the fixture's window, or call SavePlacement
 * directly, then read the raw stored numbers back. Positions and sizes are in twips, 15 to a
 * pixel.
 */
#include "app/StoredPlacement.h"
#include "settings/Settings.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

namespace {

namespace ref = testing_support::stored;

// A value as stored under its literal name, -1 when there is none.
std::int32_t stored(const std::string& name) {
    // The caption value lives under the key of this program's own instance, the placement values
    // under the application key, so the name decides where to look.
    const std::string key =
        name == ref::kFormCaption ? ref::instanceKeyOf("test_app") : ref::kApplicationKey;
    return ref::storedNumber(key, name).value_or(-1);
}

}  // namespace

using WindowPlacementTest = MainWindowFixture;

TEST_F(WindowPlacementTest, ClosingInTheNormalStateStoresThePlacementAndInstanceOne) {
    // Starts from a number other than 1, so the 1 read below must come from closing.
    app::SaveNextInstanceNumber(6);
    window->Move(1500, 1200);
    ASSERT_TRUE(testing_support::waitFor([&] { return window->Left() == 1500; }));
    window->mnuExit->trigger();
    EXPECT_EQ(stored(ref::kFormCaption), 1);
    EXPECT_EQ(stored(ref::kMainLeft), 1500);
    EXPECT_EQ(stored(ref::kMainTop), 1200);
    EXPECT_EQ(stored(ref::kMainWidth), 8355);
    EXPECT_EQ(stored(ref::kMainHeight), 6855);
}

TEST_F(WindowPlacementTest, AWindowClosedAtTheTopLeftCornerOpensCentredForItsDesignSize) {
    window->Move(0, 0);
    ASSERT_TRUE(
        testing_support::waitFor([&] { return window->Left() == 0 && window->Top() == 0; }));
    window->close();
    ASSERT_EQ(stored(ref::kMainLeft), 0);

    app::frmScreenCapture next(*grabber);
    // The design size, no frame without a window manager: 7920 twips (528 pixels) wide; high,
    // the client area's 5175 twips and the menu bar.
    ASSERT_EQ(next.Width(), 7920);
    // Read before Load places the window, because the menu bar's height is not a fixed number
    // here.
    const int designPixelsHigh = static_cast<int>(next.Height()) / 15;
    next.Load();
    // Centred on the 1280 x 1024 screen in whole pixels: (1280 - 528) / 2 = 376 across.
    EXPECT_EQ(next.Left(), 376 * 15);
    // Halving in whole pixels drops a half before the conversion to twips: a height of 375 would
    // give 649 / 2 = 324, so 4860.
    EXPECT_EQ(next.Top(), (1024 - designPixelsHigh) / 2 * 15);
}

TEST_F(WindowPlacementTest, AWindowClosedMaximizedKeepsTheEarlierPlacement) {
    // Known values unlike the window's own, so a close that stored the maximized frame would show.
    app::SavePlacement(3000, 2000, 9000, 7000);
    window->showMaximized();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return window->windowState() == platform::WindowState::Maximized; }));
    window->close();
    EXPECT_EQ(stored(ref::kFormCaption), 1);
    EXPECT_EQ(stored(ref::kMainLeft), 3000);
    EXPECT_EQ(stored(ref::kMainTop), 2000);
    EXPECT_EQ(stored(ref::kMainWidth), 9000);
    EXPECT_EQ(stored(ref::kMainHeight), 7000);
}

// Ties go to the even number, also below zero: 8355.5 becomes 8356, but 2.5 becomes 2.
TEST(WindowPlacementRoundingTest, FractionsOfATwipAreStoredToTheEvenNeighbour) {
    const struct {
        float value;
        std::int32_t stored;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {8355.5f, 8356}, {1500.25f, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        app::SavePlacement(c.value, c.value, c.value, c.value);
        for (const std::string& name :
             {ref::kMainLeft, ref::kMainTop, ref::kMainWidth, ref::kMainHeight})
            EXPECT_EQ(stored(name), c.stored);
    }
}
