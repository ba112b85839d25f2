// Runs on the headless Wayland desktop that test.sh starts (scripts/wayland-session.sh),
// once as a native Wayland client and once under XWayland: the screen is one output
// filled with a single colour, and the program's window would cover all of it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>

#include "capture/Capture.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/Rounding.h"
#include "platform/core/Screen.h"
#include "platform/grab/KWinScreenShot.h"
#include "platform/grab/ScreenshotPortal.h"
#include "platform/registry/Registry.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"
#include "settings/SettingAccess.h"
#include "settings/SettingsSchema.h"
#include "support/CaptureTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"
#include "wayland/KnownDesktop.h"

using capture_testing::firstDifference;

TEST(WaylandCapturePortalTest, IsTheAutomaticChoiceAndCopiesTheScreenPixelForPixel) {
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    const auto grabber = platform::makeScreenGrabber();
    // On KDE KWin's own interface, as the session lists this program for it; where the
    // compositor offers a screen copy, that (ScreenCopyOnWaylandTest).
    if (platform::chosenGrab() != platform::GrabChoice::CompositorCopy) {
        ASSERT_EQ(grabber->BackendName(), platform::kwinScreenShotUsable()
                                              ? QStringLiteral("kwin-screenshot2")
                                              : QStringLiteral("portal"));
    }
    capture::Capture capture(*grabber);

    // The program's pixels are the device's where Qt's units are logical (sway, KDE, every
    // desktop at scale 1); GNOME at a scale has Qt count twice as many, XWayland at a scale
    // half as many. The part's numbers are even, so it has whole pixels in each.
    const int width = platform::Screen::PixelWidth();
    const int height = platform::Screen::PixelHeight();
    const platform::PictureObject whole =
        capture.GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0, width, height);
    EXPECT_FALSE(whole.hasPalette());
    EXPECT_EQ(firstDifference(whole.image(), desktop), "");

    const QRect part(38, 54, 302, 208);
    const platform::PictureObject piece = capture.GrabWindowImage(
        grabber->GetDesktopWindow(), false, part.x(), part.y(), part.width(), part.height());
    const auto inDevicePixels = [&](int programPixels) {
        return programPixels * desktop.width() / width;
    };
    const QRect devicePart(inDevicePixels(part.x()), inDevicePixels(part.y()),
                           inDevicePixels(part.width()), inDevicePixels(part.height()));
    EXPECT_EQ(firstDifference(piece.image(), desktop.copy(devicePart)), "");
}

using WaylandCaptureTest = MainWindowFixture;

TEST_F(WaylandCaptureTest, CaptureFullScreenGivesTheScreenWithoutTheWindow) {
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    window->Picture2->setPicture(solidPicture(desktop.width(), desktop.height()));
    // The window stands on the screen before the capture: the portal sees it.
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return !firstDifference(platform::takePortalScreenshot(), desktop).empty(); },
        std::chrono::seconds(20)));

    window->Move(1500, 1200);
    window->mnuFullScreen->trigger();

    EXPECT_EQ(firstDifference(window->Picture2->Picture().image(), desktop), "");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(storedPlacement(testing_support::stored::kMainLeft),
              platform::toLong(window->Left()));
    EXPECT_EQ(storedPlacement(testing_support::stored::kMainTop), platform::toLong(window->Top()));
    if (!platform::windowsCanBePlaced()) {
        // The compositor places the window; the form keeps the position it was given.
        EXPECT_EQ(window->Left(), 1500);
        EXPECT_EQ(window->Top(), 1200);
    }
}

TEST_F(WaylandCaptureTest, HideAndShowDoNothingAndSayNothing) {
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    QStringList shown;
    platform::ModalSeam::scriptMessageBoxes(
        [&shown](const platform::ModalSeam::ShownMessage& message) { shown.append(message.text); });
    window->hide();
    ASSERT_TRUE(testing_support::waitFor(
        [&] { return firstDifference(platform::takePortalScreenshot(), desktop).empty(); },
        std::chrono::seconds(20)));

    for (const int hideThenShow : {12, 13}) {
        window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(hideThenShow));
        EXPECT_EQ(firstDifference(platform::takePortalScreenshot(), desktop), "");
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    platform::ModalSeam::reset();
}
