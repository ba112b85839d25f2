#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>

#include "app/frmScreenCapture.h"
#include "platform/core/Screen.h"
#include "platform/core/Twips.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/StoredNames.h"

// The main window's load logic on a bare X server (no window manager, so the outer frame
// is the window itself): where it places the window, how large it makes it, its caption.
namespace {

namespace stored = testing_support::stored;

// Twips as the window can show them: snapped to whole pixels.
float onPixelsX(float twips) { return platform::widgetToTwipsX(platform::twipsToWidgetX(twips)); }
float onPixelsY(float twips) { return platform::widgetToTwipsY(platform::twipsToWidgetY(twips)); }

// Centres a length the way the load logic does, in whole twips: the difference first,
// then half of it with the fraction dropped toward zero.
float centred(float screen, float window) {
    return static_cast<float>(static_cast<int>(screen - window) / 2);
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

    EXPECT_EQ(window->Left(), onPixelsX(centred(platform::Screen::Width(), designWidth)));
    EXPECT_EQ(window->Top(), onPixelsY(centred(platform::Screen::Height(), designHeight)));
    EXPECT_EQ(window->Width(), 8355);
    EXPECT_EQ(window->Height(), 6855);
    EXPECT_EQ(window->Caption().toStdString(), "Glenvarro (1)");
    EXPECT_EQ(window->InstanceNumber, 1);
}

TEST_F(LoadLogicTest, StoredPlacementAndInstanceNumberAreTaken) {
    const float designWidth = window->Width();
    const float designHeight = window->Height();
    const float centreLeft = onPixelsX(centred(platform::Screen::Width(), designWidth));
    const float centreTop = onPixelsY(centred(platform::Screen::Height(), designHeight));
    const struct {
        const char* what;
        std::int32_t left, top, width, height;
        std::optional<std::int32_t> instance;
        float expectedLeft, expectedTop;
        const char* caption;
    } cases[] = {
        {"stored place", 1500, 1200, 6000, 4500, 4, 1500, 1200, "Glenvarro (4)"},
        {"(0, 0) centres for the design size, not the stored one", 0, 0, 6000, 4500, std::nullopt,
         centreLeft, centreTop, "Glenvarro (1)"},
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
// zero, so -15 twips gives -7 (on the screen 0 pixels) and -45 gives -22 (-1 pixel);
// flooring would give -8 and -23, halving without the cut -22.5 (both -2 pixels for -45).
TEST_F(LoadLogicTest, CentringRoundsAndHalvesTowardZero) {
    const int screenPixels = QGuiApplication::primaryScreen()->virtualSize().width();
    const struct {
        int extraPixels;
        float left;
    } cases[] = {{1, -7}, {3, -22}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.extraPixels);
        freshStart();
        window->resize(screenPixels + entry.extraPixels, window->height());
        ASSERT_EQ(platform::Screen::Width() - window->Width(),
                  -platform::widgetToTwipsX(entry.extraPixels));

        loadAndShow();

        EXPECT_EQ(window->Left(), onPixelsX(entry.left));
    }
}

}  // namespace
