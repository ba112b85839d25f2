// On KDE, where the session lists this test program for KWin's own screenshot interface in
// a desktop file (test.sh does); skipped on desktops without that interface.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "capture/Capture.h"
#include "platform/core/Screen.h"
#include "platform/grab/KWinScreenShot.h"
#include "platform/grab/ScreenshotPortal.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"
#include "wayland/KnownDesktop.h"

using capture_testing::firstDifference;

namespace {

class KWinScreenShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::kwinScreenShotUsable())
            GTEST_SKIP() << "KWin's screenshot interface is not on this session bus";
        desktop = knownDesktop();
        ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    }

    QImage desktop;
};

}  // namespace

TEST_F(KWinScreenShotTest, IsTheAutomaticChoiceAndGivesTheKnownDesktopPixelForPixel) {
    EXPECT_EQ(firstDifference(platform::takeKWinScreenShot(), desktop), "");

    const auto grabber = platform::makeScreenGrabber();
    EXPECT_EQ(grabber->BackendName(), QStringLiteral("kwin-screenshot2"));
    capture::Capture capture(*grabber);
    const platform::PictureObject whole =
        capture.GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0,
                                platform::Screen::PixelWidth(), platform::Screen::PixelHeight());
    EXPECT_EQ(firstDifference(whole.image(), desktop), "");
    EXPECT_EQ(grabber->BackendName(), QStringLiteral("kwin-screenshot2"))
        << "KWin refused the program its session lists";
}

TEST_F(KWinScreenShotTest, GrabSetToPortalTakesThePortal) {
    qputenv("MORROWICK_GRAB", "portal");
    const auto grabber = platform::makeScreenGrabber();
    qunsetenv("MORROWICK_GRAB");
    EXPECT_EQ(grabber->BackendName(), QStringLiteral("portal"));
}

// A window whose every pixel tells where it stands: a wrong stride, channel order, scale or
// offset in either picture shows.
TEST_F(KWinScreenShotTest, GivesThePortalsPictureOfAPatternedWindow) {
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QPixmap pattern = QPixmap::fromImage(testing_support::knownPattern(QSize(480, 320)));
    pattern.setDevicePixelRatio(ratio);
    QLabel shown;
    shown.setWindowFlag(Qt::FramelessWindowHint);
    shown.setPixmap(pattern);
    shown.show();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return !firstDifference(platform::takePortalScreenshot(), desktop).empty(); },
        std::chrono::seconds(20)))
        << "the window did not reach the screen";

    // Both pictures are taken again until the window's opening animation is over.
    QImage direct;
    QImage portal;
    EXPECT_TRUE(testing_support::waitFor(
        [&] {
            portal = platform::takePortalScreenshot();
            direct = platform::takeKWinScreenShot();
            return firstDifference(direct, portal).empty();
        },
        std::chrono::seconds(20)))
        << firstDifference(direct, portal);
}
