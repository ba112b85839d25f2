/*
 * Starts separate copies of the program, ends them by signal and checks that the close logic still
 * ran: a normal exit and an instance number stored as 1 again. The number stored before a start
 * appears in the copy's window title, and that is how each test knows its copy is up before it
 * sends the signal.
 */
#include "DesktopTestWindows.h"
#include "RunningCopies.h"
#include "app/DesktopToggles.h"
#include "platform/toolkit/Toolbar.h"
#include "support/MainWindowFixture.h"

using namespace testing_support;

using CloseLogicTest = MainWindowFixture;

TEST(CloseLogicOfACopyTest, TerminationSignalsShowTheDesktopAgainAndStoreOne) {
    DesktopTestWindows windows;
    ASSERT_TRUE(windows.waitUntilBothMapped(true));
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        storeInstanceNumber(4);
        RunningCopies copies;
        QProcess& copy = copies.start();
        ASSERT_FALSE(waitForWindowTitled(QStringLiteral("Glenvarro (4)")).isEmpty());
        // Hidden by another copy: any copy's close shows them.
        app::HideDesktopIconsAndTaskbar();
        ASSERT_TRUE(windows.waitUntilBothMapped(false));

        ::kill(pid_t(copy.processId()), signal);
        ASSERT_TRUE(copy.waitForFinished(10000));
        // A process that dies of an unhandled signal is reported as CrashExit, so a normal exit
        // shows that the program caught the signal and ended by itself.
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
        EXPECT_TRUE(windows.waitUntilBothMapped(true));
        EXPECT_EQ(storedInstanceNumber(), 1);
    }
}

TEST_F(CloseLogicTest, TerminationWhileAModalDialogIsOpenStillRunsTheCloseLogic) {
    // The copy lays its toolbar out as this window does.
    QWidget* about = window->Toolbar1->widgetForAction(window->Toolbar1->actions().at(14));
    // The copy is another process whose widgets cannot be reached from here, so its button is
    // clicked at this position relative to its window.
    const QPoint aboutCentre = about->mapTo(window.get(), about->rect().center());
    window->close();

    storeInstanceNumber(5);
    RunningCopies copies;
    QProcess& copy = copies.start();
    const QString copyWindow = waitForWindowTitled(QStringLiteral("Glenvarro (5)"));
    ASSERT_FALSE(copyWindow.isEmpty());
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
             copyWindow, QString::number(aboutCentre.x()), QString::number(aboutCentre.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    const auto visibleWindowsOfCopy = [&] {
        return runTool(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--pid"), QString::number(copy.processId())})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    // The main window and the dialog make two. Without this wait the signal could arrive before
    // the dialog is open.
    ASSERT_TRUE(waitFor([&] { return visibleWindowsOfCopy() >= 2; }));

    copy.terminate();
    ASSERT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(storedInstanceNumber(), 1);
}
