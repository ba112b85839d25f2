#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>

#include "app/frmScreenCapture.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/StoredNames.h"

// The main window's load logic on a bare X server (no window manager, so the outer frame
// is the window itself): where it places the window, how large it makes it, its caption.
namespace {

namespace stored = testing_support::stored;

// Centred on the 1280 x 1024 screen for the design size in whole pixels (15 twips each):
// (1280 - 528) / 2 = 376 pixels across; down, by the design height, which holds the menu bar.
constexpr float kCentredLeft = 376 * 15;
float centredTop(float designHeight) {
    return static_cast<float>((1024 - static_cast<int>(designHeight) / 15) / 2 * 15);
}

class LoadLogicTest : public testing_support::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        grabber = platform::makeScreenGrabber();
        freshStart();
    }

    // Nothing stored and a new window, not yet loaded.
    void freshStart() {
        window.reset();
        removeStores();
        window = std::make_unique<app::frmScreenCapture>(*grabber);
    }

    void loadAndShow() {
        window->Load();
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<platform::ScreenGrabber> grabber;
    std::unique_ptr<app::frmScreenCapture> window;
};

TEST_F(LoadLogicTest, FirstRunCentresForTheDesignSizeThenTakesTheDefaultSize) {
    // The design size: the client area and the menu bar, no frame without a window manager.
    const float designWidth = window->Width();
    const float designHeight = window->Height();
    ASSERT_EQ(designWidth, 7920);
    ASSERT_GT(designHeight, 5175);

    loadAndShow();

    EXPECT_EQ(window->Left(), kCentredLeft);
    EXPECT_EQ(window->Top(), centredTop(designHeight));
    EXPECT_EQ(window->Width(), 8355);
    EXPECT_EQ(window->Height(), 6855);
    EXPECT_EQ(window->Caption().toStdString(), "Glenvarro (1)");
    EXPECT_EQ(window->InstanceNumber, 1);
}

TEST_F(LoadLogicTest, StoredPlacementAndInstanceNumberAreTaken) {
    ASSERT_EQ(window->Width(), 7920);
    const float centreTop = centredTop(window->Height());
    const struct {
        const char* what;
        std::int32_t left, top, width, height;
        std::optional<std::int32_t> instance;
        float expectedLeft, expectedTop;
        const char* caption;
    } cases[] = {
        {"stored place", 1500, 1200, 6000, 4500, 4, 1500, 1200, "Glenvarro (4)"},
        {"(0, 0) centres for the design size, not the stored one", 0, 0, 6000, 4500, std::nullopt,
         kCentredLeft, centreTop, "Glenvarro (1)"},
        {"only the left edge 0", 0, 1200, 6000, 4500, 2, 0, 1200, "Glenvarro (2)"},
        {"left of and above the screen", -1500, -600, 6000, 4500, 3, -1500, -600, "Glenvarro (3)"},
        {"negative instance number", 1500, 1200, 6000, 4500, -3, 1500, 1200, "Glenvarro (-3)"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        freshStart();
        stored::storeNumber(stored::kApplicationKey, stored::kMainLeft, entry.left);
        stored::storeNumber(stored::kApplicationKey, stored::kMainTop, entry.top);
        stored::storeNumber(stored::kApplicationKey, stored::kMainWidth, entry.width);
        stored::storeNumber(stored::kApplicationKey, stored::kMainHeight, entry.height);
        if (entry.instance)
            stored::storeNumber(stored::instanceKeyOf("test_app"), stored::kFormCaption,
                                *entry.instance);

        loadAndShow();

        EXPECT_EQ(window->Left(), entry.expectedLeft);
        EXPECT_EQ(window->Top(), entry.expectedTop);
        EXPECT_EQ(window->Width(), entry.width);
        EXPECT_EQ(window->Height(), entry.height);
        EXPECT_EQ(window->Caption().toStdString(), entry.caption);
        EXPECT_EQ(window->InstanceNumber, entry.instance.value_or(1));
    }
}

// A window wider than the screen: the difference is rounded first and then halved toward
// zero, so -15 twips gives -7 (on the screen 0 pixels, 0 twips) and -45 gives -22 (-1 pixel,
// -15 twips); flooring would give -8 and -23, halving without the cut -22.5 (both -2 pixels
// for -45).
TEST_F(LoadLogicTest, CentringRoundsAndHalvesTowardZero) {
    const int screenPixels = QGuiApplication::primaryScreen()->virtualSize().width();
    const struct {
        int extraPixels;
        float left;
    } cases[] = {{1, 0}, {3, -15}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.extraPixels);
        freshStart();
        window->resize(screenPixels + entry.extraPixels, window->height());
        ASSERT_EQ(window->Width(), float((1280 + entry.extraPixels) * 15));

        loadAndShow();

        EXPECT_EQ(window->Left(), entry.left);
    }
}

}  // namespace
