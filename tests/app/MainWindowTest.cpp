/*
 * Compares the main window's toolbar and menu bar with tables of the expected entries, then runs
 * commands through both. Tests that may open a modal dialog install a handler in ModalSeam before
 * the command and reset it afterwards, so no dialog waits for a user. The Exit test instead runs
 * the application's real event loop, with a timer as its upper bound. The window itself comes from
 * the shared fixture.
 */
#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "about/frmAbout.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/Toolbar.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"

using platform::ButtonStyle;

using MainWindowTest = MainWindowFixture;

TEST_F(MainWindowTest, ToolbarHoldsItsFifteenButtonsInOrder) {
    const struct {
        const char* key;
        const char* toolTip;
        int picture;
    } buttons[] = {
        {"Exit", "Exit Program", 1},
        {"Open", "Open a new Image.", 2},
        {"SaveIt", "Save Image As", 3},
        {nullptr, nullptr, 0},
        {"Capture1", "Capture Rectangular Area", 4},
        {"Capture2", "Capture Full Screen", 5},
        {nullptr, nullptr, 0},
        {"Print", "Print Image", 8},
        {"Copy", "Copy Image to Clipboard", 9},
        {"Crop", "Select area to crop", 10},
        {nullptr, nullptr, 0},
        {"Hide", "Hide Desktop Icons and Taskbar", 15},
        {"Show", "Show Desktop Icons and Taskbar", 14},
        {nullptr, nullptr, 0},
        {"About", "About Quillomar", 6},
    };
    // Fatal on a mismatch, because the loop below reads all fifteen buttons.
    ASSERT_EQ(window->Toolbar1->buttonCount(), 15);
    EXPECT_EQ(window->ImageList1.count(), 15);
    for (int index = 1; index <= 15; ++index) {
        // Buttons count from 1 and the table from 0, so button 15 is compared with buttons[14],
        // the About row.
        const auto& expected = buttons[index - 1];
        platform::ToolbarButton& button = window->Toolbar1->Buttons(index);
        SCOPED_TRACE(index);
        // A null key marks a separator. Its row has no tool tip or picture to compare, so only the
        // style and the empty key are checked.
        if (!expected.key) {
            EXPECT_EQ(button.Style(), ButtonStyle::Separator);
            EXPECT_TRUE(button.Key().isEmpty());
            continue;
        }
        EXPECT_EQ(button.Style(), ButtonStyle::Default);
        EXPECT_EQ(button.Key(), QLatin1String(expected.key));
        EXPECT_EQ(button.ToolTipText(), QLatin1String(expected.toolTip));
        EXPECT_EQ(button.Image(), expected.picture);
        EXPECT_EQ(button.Value(), platform::ButtonValue::Unpressed);
    }
    // One past the last button has to throw rather than return some button.
    EXPECT_THROW(window->Toolbar1->Buttons(16), platform::PlatformError);
}

TEST_F(MainWindowTest, MenuBarHoldsEveryEntryInOrder) {
    using Window = app::frmScreenCapture;
    // A null entry is a separator line.
    const struct Entry {
        // A pointer to member lets the table name an action without a window; it is resolved
        // against the fixture's window in the loop.
        QAction* Window::*action;
        const char* caption;
        QKeySequence shortcut;
    } separator{nullptr, "", {}};
    const struct {
        const char* title;
        std::vector<Entry> entries;
    } menus[] = {
        {"&File",
         {{&Window::mnuOpen, "&Open", {}},
          {&Window::mnuSave, "Save &As", {}},
          separator,
          {&Window::mnuPrint, "&Print", {}},
          separator,
          {&Window::mnuExit, "E&xit", {}}}},
        {"&Edit",
         {{&Window::mnuCrop, "Select Crop &Area", {}},
          {&Window::mnuCopy, "&Copy Image to Clipboard", {}}}},
        {"&Capture",
         {{&Window::mnuRectangle, "Capture &Rectangular Area", {}},
          {&Window::mnuFullScreen, "Capture Full &Screen", {}}}},
        {"&Window", {{&Window::mnuNewWindow, "New Window", QKeySequence(Qt::Key_F12)}}},
        {"&About", {{&Window::mnuAbout, "About", {}}}},
    };
    const QList<QAction*> titles = window->menuBar()->actions();
    // The sizes must match before titles and menus are read with the same index.
    ASSERT_EQ(titles.size(), std::ssize(menus));
    for (qsizetype m = 0; m < titles.size(); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(titles[m]->text(), QLatin1String(menus[m].title));
        ASSERT_NE(titles[m]->menu(), nullptr);
        const QList<QAction*> entries = titles[m]->menu()->actions();
        ASSERT_EQ(entries.size(), std::ssize(menus[m].entries));
        for (qsizetype e = 0; e < entries.size(); ++e) {
            const Entry& expected = menus[m].entries[e];
            QAction* entry = entries[e];
            SCOPED_TRACE(e);
            // Checked in both directions: a separator where the table has none fails just as a
            // missing one does.
            EXPECT_EQ(entry->isSeparator(), expected.action == nullptr);
            if (expected.action) {
                // Compares addresses, so a second action with the same caption would not pass for
                // the window's own member.
                EXPECT_EQ(entry, window.get()->*expected.action);
            }
            EXPECT_EQ(entry->text(), QLatin1String(expected.caption));
            EXPECT_EQ(entry->shortcut(), expected.shortcut);
            EXPECT_TRUE(entry->isEnabled());
            EXPECT_TRUE(entry->isVisible());
        }
    }
}

TEST_F(MainWindowTest, AboutButtonShowsTheDialogModallyAndReturns) {
    int shown = 0;
    // The dialog is modal, so the command returns only once the handler has closed it; hence the
    // click on OK.
    platform::ModalSeam::scriptDialogs([&](QDialog& dialog) {
        ++shown;
        auto* about = qobject_cast<about::frmAbout*>(&dialog);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->cbOK->text(), QStringLiteral("OK"));
        about->cbOK->click();
    });
    // One call goes straight to the toolbar's handler and one through the menu action, which makes
    // the two dialogs expected below.
    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(15));
    window->mnuAbout->trigger();
    // The handler refers to locals of this test, so it must be gone before they are.
    platform::ModalSeam::reset();
    EXPECT_EQ(shown, 2);
}

TEST_F(MainWindowTest, ButtonsWithUnknownKeysRunNothing) {
    int shown = 0;
    platform::ModalSeam::scriptDialogs([&](QDialog&) { ++shown; });
    platform::ToolbarButton& about = window->Toolbar1->Buttons(15);
    // Wrong case, a trailing space and an empty key: each is close to "About" or blank, and none
    // may count as a match.
    for (const char* key : {"about", "About ", ""}) {
        about.setKey(QLatin1String(key));
        window->Toolbar1_ButtonClick(about);
    }
    platform::ModalSeam::reset();
    EXPECT_EQ(shown, 0);
    // Still being visible shows that no key fell through to Exit either.
    EXPECT_TRUE(window->isVisible());
}

// Exit from either path closes the window for good and ends the program's event loop, as
// it would end the program; merely hiding the window would leave the loop running.
TEST_F(MainWindowTest, ExitFromTheToolbarOrTheMenuEndsTheProgram) {
    const std::function<void()> exits[] = {
        [&] {
            // A mouse click on the real button, unlike a direct call of the handler, also covers
            // the connection from the toolbar to the window.
            auto* exitButton = qobject_cast<QToolButton*>(
                window->Toolbar1->widgetForAction(window->Toolbar1->actions().at(0)));
            ASSERT_NE(exitButton, nullptr);
            QTest::mouseClick(exitButton, Qt::LeftButton);
        },
        [&] { window->mnuExit->trigger(); },
    };
    for (const auto& exit : exits) {
        SCOPED_TRACE(&exit - exits);
        // The first exit closes the window, so the second round has to show it again.
        if (!window->isVisible()) {
            window->Show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
        // Queued so that Exit runs inside the loop; a quit requested before exec() starts would
        // have no effect on it.
        QTimer::singleShot(0, window.get(), exit);
        // Ends the loop with a failure code should Exit leave it running.
        QTimer bound;
        // The timer is local to the round, so the first round's bound cannot end the second
        // round's loop.
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        bound.start(std::chrono::seconds(10));
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(lastWindowClosed.size(), 1);
        EXPECT_FALSE(window->isVisible());
    }
}
