/*
 * Tests the New Window command, which shifts the window, stores the next instance number and
 * starts another copy of the program. Some tests run the command inside the test process and read
 * the stored number back; one drives the built program with xdotool and follows two real copies.
 * The stored number links the copies: a new one takes it up as its own, and a closing one sets it
 * back to 1.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "RunningCopies.h"
#include "app/StoredPlacement.h"
#include "support/MainWindowFixture.h"

using namespace testing_support;

namespace {

std::int32_t storedOwnInstanceNumber() {
    using namespace settings;
    // A missing value reads as -1, which none of the tests here expects.
    return toLong(ReadSetting(kSettingsRoot, instanceKey(), kFormCaption, std::int32_t{-1}));
}

}  // namespace

using NewWindowTest = MainWindowFixture;

// The test program's folder holds no file "Morrowick", so every start here fails.
TEST_F(NewWindowTest, NewWindowThatCannotStartACopyStillMovesTheWindowAndHandsOnTheNumber) {
    // With such a file in place, the command would start a real copy on every use.
    ASSERT_FALSE(QFileInfo::exists(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Morrowick"))));
    ASSERT_EQ(window->InstanceNumber, 1);
    window->Move(600, 450);
    // From (600, 450), each use moves the window by the next number times 500 and 400 twips,
    // landing on whole pixels of 15 twips: 600 + 2 * 500 = 1600 twips, 106.67 pixels, 107
    // pixels, 1605 twips; and so on.
    const struct {
        float left, top;
    } movedTo[] = {{1605, 1245},   {3105, 2445},   {5100, 4050},   {7605, 6045},  {10605, 8445},
                   {14100, 11250}, {18105, 14445}, {22605, 18045}, {27600, 22050}};
    for (std::int32_t use = 1; use <= 9; ++use) {
        SCOPED_TRACE(use);
        window->mnuNewWindow->trigger();
        // The ninth use still moves by 10 times 500 twips: 22605 + 5000 = 27605, which is 27600 in
        // whole pixels. Only the stored number wraps to 1.
        const std::int32_t next = use + 1;
        EXPECT_EQ(window->Caption(), QStringLiteral("Glenvarro (%1)").arg(use));
        const auto [left, top] = movedTo[use - 1];
        // Polled, because the window may reach its new place only after the command has returned.
        EXPECT_TRUE(waitFor([&] { return window->Left() == left && window->Top() == top; }));
        EXPECT_EQ(storedOwnInstanceNumber(), next == 10 ? 1 : next);
    }
    EXPECT_EQ(window->InstanceNumber, 1);
}

TEST(NewWindowNumberTest, OnlyExactlyTenWrapsToOne) {
    const struct {
        std::int32_t loaded;
        std::int32_t stored;
    } cases[] = {{9, 1}, {10, 11}, {-5, -4}};
    // The wrap is a test for equality, not a limit: 9 becomes 10 and so 1, while 10 goes on to 11
    // and -5 to -4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loaded);
        // Must come before the window is loaded, since it starts from the stored number.
        app::SaveNextInstanceNumber(c.loaded);
        const auto grabber = platform::makeScreenGrabber();
        app::frmScreenCapture window(*grabber);
        window.Load();
        window.mnuNewWindow->trigger();
        EXPECT_EQ(storedOwnInstanceNumber(), c.stored);
        EXPECT_EQ(window.InstanceNumber, c.stored);
    }
}

TEST(NewWindowNumberTest, StartsTheBuiltProgramWhichShowsTheNextNumberAndClosingAnyCopyStoresOne) {
    RunningCopies copies;
    QProcess& first = copies.start();
    const QString firstWindow = waitForWindowTitled(QStringLiteral("Glenvarro (1)"));
    ASSERT_FALSE(firstWindow.isEmpty());
    // The key press goes to the focused window, so --sync waits until the focus has arrived.
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), firstWindow});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F12")});

    const QString secondWindow = waitForWindowTitled(QStringLiteral("Glenvarro (2)"));
    ASSERT_FALSE(secondWindow.isEmpty());
    const qint64 second = processOfWindow(secondWindow);
    // The first copy started this process, not the test, so copies has to be told of it.
    copies.adopt(second);
    EXPECT_NE(second, first.processId());
    EXPECT_EQ(storedInstanceNumber(), 2);
    const QString folder = QFileInfo(programFile()).canonicalPath();
    // The links in /proc show that the second copy runs the same executable, in the program's own
    // folder.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(second)).canonicalFilePath(),
              QFileInfo(programFile()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(second)).canonicalFilePath(), folder);

    // The copy that started it closes first; the started one runs on by itself.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(storedInstanceNumber(), 1);
    EXPECT_FALSE(windowsTitled(QStringLiteral("Glenvarro (2)")).isEmpty());

    // The first copy's closing has already stored 1. Another number makes sure that the 1 awaited
    // below comes from the second copy.
    storeInstanceNumber(7);
    ASSERT_EQ(::kill(pid_t(second), SIGTERM), 0);
    EXPECT_TRUE(waitFor([] { return storedInstanceNumber() == 1; }, std::chrono::seconds(10)));
}

TEST_F(NewWindowTest, NewWindowInAMaximizedWindowLeavesItMaximizedAndStillHandsOnTheNumber) {
    window->showMaximized();
    ASSERT_TRUE(waitFor([&] { return window->windowState() == platform::WindowState::Maximized; }));
    window->mnuNewWindow->trigger();
    // The window stays in place here, yet the number still advances from 1 to 2.
    EXPECT_EQ(storedOwnInstanceNumber(), 2);
    EXPECT_EQ(window->windowState(), platform::WindowState::Maximized);
}
