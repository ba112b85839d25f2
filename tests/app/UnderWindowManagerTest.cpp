#include "DesktopTestWindows.h"
#include "RunningCopies.h"
#include "app/DesktopToggles.h"

using namespace testing_support;
using platform::DesktopWindowKind;

// Run by under-window-manager.sh on a display with a real window manager.
class UnderWindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("MORROWICK_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs a window manager";
    }
};

TEST_F(UnderWindowManagerTest, HideAndShowTakeAManagedPanelOffTheScreenAndBack) {
    DesktopTestWindows windows;
    ASSERT_TRUE(windows.waitUntilBothMapped(true));
    // The manager has taken the panel in: it is in its client list.
    ASSERT_TRUE(waitFor([&] {
        return runTool(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")})
            .contains(QStringLiteral("0x%1").arg(windows.dock.id(), 0, 16));
    }));

    app::HideDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(false));
    app::ShowDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(true));
    app::HideDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(false));
    app::ShowDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(true));
}

TEST_F(UnderWindowManagerTest, TheCloseBoxRunsTheCloseLogic) {
    DesktopTestWindows windows;
    ASSERT_TRUE(windows.waitUntilBothMapped(true));
    storeInstanceNumber(3);
    RunningCopies copies;
    QProcess& copy = copies.start();
    const QString window = waitForWindowTitled(QStringLiteral("Glenvarro (3)"));
    ASSERT_FALSE(window.isEmpty());
    app::HideDesktopIconsAndTaskbar();
    ASSERT_TRUE(windows.waitUntilBothMapped(false));

    // What the manager's close box sends: a polite request to close.
    runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
    ASSERT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(copy.exitCode(), 0);
    EXPECT_TRUE(windows.waitUntilBothMapped(true));
    EXPECT_EQ(storedInstanceNumber(), 1);
    using namespace settings;
    EXPECT_EQ(
        toLong(ReadSetting(kSettingsRoot, applicationKey(), kMainWidth, std::int32_t{-1})) > 0,
        true);
}
