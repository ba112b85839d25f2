/*
 * Checks that hiding takes the desktop-icons window and the panels off the screen, and that
 * showing brings back what a hide took off and nothing else. The windows are stand-alone test
 * windows, and their state is read back from the X server, because the change may come from
 * another process. The first tests call the two functions directly, the next goes through the
 * toolbar and the exit command. The parameterized test combines who hid a panel with who shows it
 * again, using running copies of the program where a second process is needed.
 */
#include <signal.h>

#include <QTest>
#include <vector>

#include "DesktopTestWindows.h"
#include "RunningCopies.h"
#include "app/DesktopToggles.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/Toolbar.h"
#include "support/ExternalProgram.h"
#include "support/MainWindowFixture.h"

using platform::DesktopWindowKind;
using platform::ModalSeam::ShownMessage;
using testing_support::waitFor;

namespace {

// Whether the X server draws the window: mapped, and so are all its parents.
bool viewableOnTheServer(WId window) {
    // Asking a separate program gives the server's own view. If the window is unknown, the
    // expected text is missing from the output and the result is false.
    return testing_support::runProgram(QStringLiteral("xwininfo"),
                                       {QStringLiteral("-id"), QString::number(window)})
        .output.contains("Map State: IsViewable");
}

}  // namespace

using DesktopTogglesButtonsTest = MainWindowFixture;

TEST(DesktopTogglesTest, HideUnmapsTheDesktopIconsAndEveryPanelAndShowMapsThemAgain) {
    DesktopTestWindows windows;
    // A second panel shows that the hide does not stop at the first one it finds.
    const DesktopTestWindows::Window secondDock(DesktopTestWindows::Window::Type::Dock,
                                                QRect(0, 0, 30, 400));
    ASSERT_TRUE(windows.waitUntilBothMapped(true));

    app::HideDesktopIconsAndTaskbar();
    EXPECT_TRUE(windows.waitUntilBothMapped(false));
    // mapped() gives an optional, and an empty one does not equal false, so this also fails if the
    // lookup no longer finds the unmapped panel.
    EXPECT_EQ(DesktopTestWindows::mapped(DesktopWindowKind::Taskbar, secondDock), false);

    // A second hide finds nothing left to unmap. It must not forget what the first one hid, or the
    // show below would bring nothing back.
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
    // Collects each message box in the list, so that the test can prove none was shown.
    platform::ModalSeam::scriptMessageBoxes(
        [&](const ShownMessage& shown) { messages.push_back(shown); });
    // An application window of no special type: the lookups must not report it, and hide and show
    // must leave it alone.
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

    // Hidden once more so that the exit has something to bring back; otherwise the check after it
    // would pass without any work done.
    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(12));
    ASSERT_TRUE(windows.waitUntilBothMapped(false));
    window->mnuExit->trigger();
    EXPECT_TRUE(windows.waitUntilBothMapped(true));
    EXPECT_FALSE(window->isVisible());
}

// Who took the dock off the screen before it is to come back, and what brings it back.
enum class Hider { Nobody, ThisProcess, KilledCopy };
// ClosingCopy is a copy that hid nothing itself, so its closing must not map a panel that the
// owner keeps unmapped.
enum class Shower { ThisProcess, ClosingCopy };

struct ShowCase {
    // Also the test's name in the suite, so it must be unique and hold only letters and digits.
    const char* label;
    bool mappedByItsOwner;
    Hider hider;
    Shower shower;
    bool mappedAfterwards;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ShowCase;
// without it a failure would print the raw bytes.
void PrintTo(const ShowCase& show, std::ostream* out) { *out << show.label; }

class DesktopTogglesShowTest : public MainWindowFixture,
                               public testing::WithParamInterface<ShowCase> {
protected:
    // Only refers to the process, so it must not outlive the RunningCopies it was started from.
    struct ShownCopy {
        QProcess& process;
        QString window;
    };

    // Runs a copy of the program until its window shows.
    static ShownCopy startCopy(testing_support::RunningCopies& copies, std::int32_t instance) {
        // The number goes into the store before the start because the copy takes its caption from
        // it: 6 gives "Glenvarro (6)", which tells its window from others.
        testing_support::storeInstanceNumber(instance);
        QProcess& process = copies.start();
        return {process, testing_support::waitForWindowTitled(
                             QStringLiteral("Glenvarro (%1)").arg(instance))};
    }

    // Ends the copy with the signal; false when it does not end.
    static bool endCopy(const ShownCopy& copy, int signal) {
        ::kill(pid_t(copy.process.processId()), signal);
        // Waits at most ten seconds, so a copy that ignores the signal fails the test instead of
        // hanging it.
        return copy.process.waitForFinished(10000);
    }
};

TEST_P(DesktopTogglesShowTest, ShowMapsOnlyWhatAHideTookOff) {
    const ShowCase& show = GetParam();
    // A copy lays its toolbar out as this window does.
    QWidget* hideButton = window->Toolbar1->widgetForAction(window->Toolbar1->actions().at(11));
    // Taken relative to the window while it is still open, since the click in the copy is given
    // relative to the copy's window.
    const QPoint hideCentre = hideButton->mapTo(window.get(), hideButton->rect().center());
    // Closed before the panel exists, so that nothing done on closing can affect the panel under
    // test.
    window->close();
    using Dock = DesktopTestWindows::Window;
    const Dock dock(Dock::Type::Dock, QRect(0, 700, 400, 30), show.mappedByItsOwner);
    const auto dockMapped = [&] {
        return DesktopTestWindows::mapped(DesktopWindowKind::Taskbar, dock);
    };
    ASSERT_TRUE(waitFor([&] { return dockMapped() == show.mappedByItsOwner; }));
    testing_support::RunningCopies copies;

    switch (show.hider) {
        case Hider::Nobody:
            break;
        case Hider::ThisProcess:
            app::HideDesktopIconsAndTaskbar();
            break;
        case Hider::KilledCopy: {
            // The numbers 6 and 7 keep the titles of the two kinds of copy apart.
            const ShownCopy copy = startCopy(copies, 6);
            ASSERT_FALSE(copy.window.isEmpty());
            testing_support::runTool(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                 copy.window, QString::number(hideCentre.x()), QString::number(hideCentre.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
            // The click is handled in the other process; killing it before the panel is gone could
            // end it before it hid anything.
            ASSERT_TRUE(waitFor([&] { return dockMapped() == false; }));
            // SIGKILL leaves the copy no chance to show the panel again, so what a later show
            // relies on must outlive the process.
            ASSERT_TRUE(endCopy(copy, SIGKILL));
            break;
        }
    }
    // All cases meet here with the panel unmapped; they differ only in whether its owner or a hide
    // did it.
    ASSERT_EQ(dockMapped(), false);

    switch (show.shower) {
        case Shower::ThisProcess:
            app::ShowDesktopIconsAndTaskbar();
            break;
        case Shower::ClosingCopy: {
            const ShownCopy copy = startCopy(copies, 7);
            ASSERT_FALSE(copy.window.isEmpty());
            // Unlike SIGKILL, SIGTERM can be handled, so the copy can go through its own closing
            // steps.
            ASSERT_TRUE(endCopy(copy, SIGTERM));
            break;
        }
    }
    // A panel coming back may take a moment, so that is waited for. Staying unmapped is the state
    // already there, so it is checked once, after the show has ended.
    if (show.mappedAfterwards)
        EXPECT_TRUE(waitFor([&] { return dockMapped() == true; }));
    else
        EXPECT_EQ(dockMapped(), false);
}

// The first two cases start with an unmapped panel and no hide, and expect it to stay so; the last
// two start with a mapped one that a hide takes off, and expect it back.
INSTANTIATE_TEST_SUITE_P(Docks, DesktopTogglesShowTest,
                         testing::Values(ShowCase{"KeptUnmappedByItsOwnerStaysSoAtShow", false,
                                                  Hider::Nobody, Shower::ThisProcess, false},
                                         ShowCase{"KeptUnmappedByItsOwnerStaysSoAtClose", false,
                                                  Hider::Nobody, Shower::ClosingCopy, false},
                                         ShowCase{"HiddenByHideComesBack", true, Hider::ThisProcess,
                                                  Shower::ThisProcess, true},
                                         ShowCase{"HiddenByAKilledCopyComesBackAtAnotherShow", true,
                                                  Hider::KilledCopy, Shower::ThisProcess, true}),
                         [](const testing::TestParamInfo<ShowCase>& info) {
                             return std::string(info.param.label);
                         });
