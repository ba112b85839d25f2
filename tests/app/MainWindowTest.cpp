#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QToolButton>

#include <QPushButton>

#include "MainWindowFixture.h"
#include "about/frmAbout.h"
#include "support/TestEnvironment.h"
#include "platform/toolkit/ModalSeam.h"
#include "platform/toolkit/Toolbar.h"

using platform::ButtonStyle;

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
    ASSERT_EQ(window->Toolbar1->buttonCount(), 15);
    EXPECT_EQ(window->ImageList1.count(), 15);
    for (int index = 1; index <= 15; ++index) {
        const auto& expected = buttons[index - 1];
        platform::ToolbarButton& button = window->Toolbar1->Buttons(index);
        SCOPED_TRACE(index);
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
    EXPECT_THROW(window->Toolbar1->Buttons(16), platform::PlatformError);
}

TEST_F(MainWindowTest, MenuBarCarriesTheCommandsWithTheirAccelerators) {
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Capture", "&Window", "&About"}));
    EXPECT_EQ(window->mnuExit->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(window->mnuFullScreen->text(), QStringLiteral("Capture Full &Screen"));
    EXPECT_EQ(window->mnuNewWindow->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(MainWindowTest, AboutButtonShowsTheDialogModallyAndReturns) {
    int shown = 0;
    platform::ModalSeam::scriptDialogs([&](QDialog& dialog) {
        ++shown;
        auto* about = qobject_cast<about::frmAbout*>(&dialog);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->cbOK->text(), QStringLiteral("OK"));
        about->cbOK->click();
    });
    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(15));
    window->mnuAbout->trigger();
    platform::ModalSeam::reset();
    EXPECT_EQ(shown, 2);
}

TEST_F(MainWindowTest, ButtonsWithUnknownKeysRunNothing) {
    int shown = 0;
    platform::ModalSeam::scriptDialogs([&](QDialog&) { ++shown; });
    platform::ToolbarButton& about = window->Toolbar1->Buttons(15);
    for (const char* key : {"about", "About ", ""}) {
        about.setKey(QLatin1String(key));
        window->Toolbar1_ButtonClick(about);
    }
    platform::ModalSeam::reset();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ExitFromTheToolbarClosesTheWindow) {
    auto* exitButton = qobject_cast<QToolButton*>(window->Toolbar1->widgetForAction(
        window->Toolbar1->actions().at(0)));
    ASSERT_NE(exitButton, nullptr);
    QTest::mouseClick(exitButton, Qt::LeftButton);
    EXPECT_TRUE(testing_support::waitFor([&] { return !window->isVisible(); }));
}
