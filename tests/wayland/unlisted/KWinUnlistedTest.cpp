// A program that no desktop file lists for KWin's own screenshot interface (test.sh lists
// test_wayland and the built program, not this one): on KDE KWin refuses it, and its
// captures go to the portal. Skipped on desktops without that interface.
#include <gtest/gtest.h>

#include "platform/core/PlatformError.h"
#include "platform/grab/KWinScreenShot.h"
#include "support/CaptureTestSupport.h"
#include "wayland/KnownDesktop.h"

using capture_testing::firstDifference;

TEST(KWinUnlistedProgramTest, IsRefusedAndCapturesThroughThePortalFromThenOn) {
    if (!platform::kwinScreenShotUsable())
        GTEST_SKIP() << "KWin's screenshot interface is not on this session bus";
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    const auto grabber = platform::makeScreenGrabber();
    ASSERT_EQ(grabber->BackendName(), QStringLiteral("kwin-screenshot2"));

    // As the command line takes it.
    const QImage whole = grabber->GrabDesktop().image();

    EXPECT_EQ(firstDifference(whole, desktop), "");
    EXPECT_EQ(grabber->BackendName(), QStringLiteral("portal"));
    EXPECT_EQ(platform::makeScreenGrabber()->BackendName(), QStringLiteral("portal"));
    EXPECT_THROW(platform::takeKWinScreenShot(), platform::PlatformError);
}
