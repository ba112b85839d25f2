#include <QTest>

#include "DesktopTestWindows.h"
#include "RunningCopies.h"
#include "app/DesktopToggles.h"
#include "app/frmScreenCapture.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/ShownFrame.h"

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

// What a user or the manager does to the window the moment it shows: it stays done, also
// after captures, which hide the window and show it again.
struct EarlyChange {
    const char* label;
    int capturesFirst;
    bool maximize;
};

void PrintTo(const EarlyChange& change, std::ostream* out) { *out << change.label; }

class EarlyChangeTest : public UnderWindowManagerTest,
                        public testing::WithParamInterface<EarlyChange> {};

TEST_P(EarlyChangeTest, StaysAsTheManagerMadeIt) {
    const auto grabber = platform::makeScreenGrabber();
    app::frmScreenCapture window(*grabber);
    window.Load();
    window.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A moment after it shows, as a user's hand would be: the window stands still.
    ASSERT_TRUE(waitUntilFrameSettles(window));
    if (GetParam().capturesFirst > 0) {
        const QRect placed = shownFrame(window);
        for (int capture = 0; capture < GetParam().capturesFirst; ++capture)
            window.mnuFullScreen->trigger();
        // Back where it stood, which is where the next change finds it.
        ASSERT_TRUE(waitFor([&] { return window.isVisible() && shownFrame(window) == placed; }));
        ASSERT_TRUE(waitUntilFrameSettles(window));
    }
    const QRect before = shownFrame(window);
    const QString id = QString::number(window.winId());

    if (GetParam().maximize) {
        runTool(QStringLiteral("wmctrl"),
                {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
                 QStringLiteral("add,maximized_vert,maximized_horz")});
        ASSERT_TRUE(waitFor([&] { return window.isMaximized(); }));
    } else {
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowmove"), id, QString::number(before.x() + 90),
                 QString::number(before.y() + 70)});
        ASSERT_TRUE(waitFor([&] { return shownFrame(window).topLeft() != before.topLeft(); }));
    }
    const QRect changed = shownFrame(window);
    // Time for whatever the program would still do to the window on its own.
    QTest::qWait(700);
    EXPECT_EQ(shownFrame(window), changed);
    EXPECT_EQ(window.isMaximized(), GetParam().maximize);
}

INSTANTIATE_TEST_SUITE_P(RightAfterShowing, EarlyChangeTest,
                         testing::Values(EarlyChange{"MoveAfterStart", 0, false},
                                         EarlyChange{"MaximizeAfterStart", 0, true},
                                         EarlyChange{"MoveAfterCaptures", 2, false},
                                         EarlyChange{"MaximizeAfterCaptures", 2, true}),
                         [](const testing::TestParamInfo<EarlyChange>& info) {
                             return info.param.label;
                         });
