#include <QTest>
#include <vector>

#include "DesktopTestWindows.h"
#include "app/DesktopToggles.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/Toolbar.h"
#include "support/ExternalProgram.h"
#include "support/MainWindowFixture.h"

using platform::DesktopWindowKind;
using platform::ModalSeam::ShownMessage;

namespace {

// Whether the X server draws the window: mapped, and so are all its parents.
bool viewableOnTheServer(WId window) {
    return testing_support::runProgram(QStringLiteral("xwininfo"),
                                       {QStringLiteral("-id"), QString::number(window)})
        .output.contains("Map State: IsViewable");
}

}  // namespace

using DesktopTogglesButtonsTest = MainWindowFixture;

TEST(DesktopTogglesTest, HideUnmapsTheDesktopIconsAndEveryPanelAndShowMapsThemAgain) {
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

TEST(DesktopTogglesTest, ShowWithoutHideLeavesEverythingAsItWas) {
    DesktopTestWindows windows;
    ASSERT_TRUE(windows.waitUntilBothMapped(true));
    app::ShowDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.bothMapped(true));
}

TEST(DesktopTogglesTest, NothingToFindStaysSilent) {
    std::vector<ShownMessage> messages;
    platform::ModalSeam::scriptMessageBoxes(
        [&](const ShownMessage& shown) { messages.push_back(shown); });
    QWidget ordinary;
    ordinary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ordinary));
    EXPECT_TRUE(platform::FindDesktopWindows(DesktopWindowKind::DesktopIcons).empty());
    EXPECT_TRUE(platform::FindDesktopWindows(DesktopWindowKind::Taskbar).empty());
    app::HideDesktopIconsAndTaskbar();
    app::ShowDesktopIconsAndTaskbar();
    EXPECT_TRUE(messages.empty());
    // Qt's own flag would not see an unmap done behind its back.
    EXPECT_TRUE(viewableOnTheServer(ordinary.winId()));
    platform::ModalSeam::reset();
}

TEST_F(DesktopTogglesButtonsTest, HideAndShowButtonsToggleTheDesktopAndExitShowsItAgain) {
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
