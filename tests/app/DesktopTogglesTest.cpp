#include "app/DesktopToggles.h"

#include <QTest>

#include "DesktopTestWindows.h"
#include "MainWindowFixture.h"
#include "platform/toolkit/Toolbar.h"

using platform::DesktopWindowKind;

TEST(DesktopToggles, HideUnmapsTheDesktopIconsAndEveryPanelAndShowMapsThemAgain) {
    DesktopTestWindows windows;
    const DesktopTestWindows::Window secondDock(DesktopTestWindows::Window::Type::Dock,
                                                QRect(0, 0, 30, 400));
    ASSERT_TRUE(windows.waitUntilBothMapped(true));

    app::HideDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(false));
    EXPECT_EQ(DesktopTestWindows::mapped(DesktopWindowKind::Taskbar, secondDock), false);

    app::HideDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.bothMapped(false));

    app::ShowDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(true));
    EXPECT_EQ(DesktopTestWindows::mapped(DesktopWindowKind::Taskbar, secondDock), true);
}

TEST(DesktopToggles, ShowWithoutHideLeavesEverythingAsItWas) {
    DesktopTestWindows windows;
    ASSERT_TRUE(windows.waitUntilBothMapped(true));
    app::ShowDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.bothMapped(true));
}

TEST(DesktopToggles, NothingToFindStaysSilent) {
    QWidget ordinary;
    ordinary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ordinary));
    EXPECT_TRUE(platform::FindDesktopWindows(DesktopWindowKind::DesktopIcons).empty());
    EXPECT_TRUE(platform::FindDesktopWindows(DesktopWindowKind::Taskbar).empty());
    EXPECT_NO_THROW(app::HideDesktopIconsAndTaskbar());
    EXPECT_NO_THROW(app::ShowDesktopIconsAndTaskbar());
    EXPECT_TRUE(ordinary.isVisible());
}

TEST_F(MainWindowTest, HideAndShowButtonsToggleTheDesktopAndExitShowsItAgain) {
    DesktopTestWindows windows;
    ASSERT_TRUE(windows.waitUntilBothMapped(true));
    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(12));
    EXPECT_TRUE(windows.waitUntilBothMapped(false));
    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(13));
    EXPECT_TRUE(windows.waitUntilBothMapped(true));

    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(12));
    ASSERT_TRUE(windows.waitUntilBothMapped(false));
    window->mnuExit->trigger();
    EXPECT_TRUE(windows.waitUntilBothMapped(true));
    EXPECT_FALSE(window->isVisible());
}
