#include <QDialog>
#include <QProcess>

#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "support/MainWindowFixture.h"
#include "support/TestEnvironment.h"
#include "support/XdoTool.h"

using testing_support::waitFor;
using testing_support::xdotool;

namespace {
QString windowId(QWidget& window) { return QString::number(window.winId()); }
}  // namespace

// The view is refreshed (scrolled back to its top-left) when the main window becomes the
// active one among the program's windows, not when the desktop hands the focus back.
class ActivationTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*window)}));
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        window->Picture2->setPicture(solidPicture(2000, 1500));
        window->viewer().RefreshScrollBars();
        ASSERT_TRUE(window->VScroll1->Visible());
    }

    void scrollDown() {
        window->VScroll1->setValue(window->VScroll1->Max());
        ASSERT_LT(window->Picture2->Top(), 0);
    }
};

TEST_F(ActivationTest, FocusBackFromAnotherProgramKeepsTheScrolledView) {
    scrollDown();
    const float top = window->Picture2->Top();
    // The user turns to another program, then comes back.
    const QString title =
        QStringLiteral("other-program-%1").arg(QCoreApplication::applicationPid());
    QProcess other;
    other.start(QStringLiteral("xmessage"), {"-title", title, "-geometry", "+0+0", title});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(xdotool({"search", "--sync", "--name", title, "windowfocus", "--sync", "%1"}));
    ASSERT_TRUE(waitFor([&] { return !window->isActiveWindow(); }));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*window)}));
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    QTest::qWait(0);
    EXPECT_EQ(window->Picture2->Top(), top);
    other.kill();
    other.waitForFinished();
}

TEST_F(ActivationTest, ReturningFromItsOwnDialogRefreshesTheView) {
    scrollDown();
    QDialog dialog(window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(dialog)}));
    ASSERT_TRUE(waitFor([&] { return dialog.isActiveWindow(); }));
    dialog.close();
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*window)}));
    EXPECT_TRUE(waitFor([&] { return window->Picture2->Top() == 0; }));
    EXPECT_EQ(window->VScroll1->Value(), 0);
}

TEST_F(ActivationTest, RefreshMovesTheFocusFromABarToTheViewport) {
    window->VScroll1->SetFocus();
    ASSERT_TRUE(waitFor([&] { return window->VScroll1->hasFocus(); }));
    window->viewer().RefreshScrollBars();
    EXPECT_TRUE(window->Picture1->hasFocus());

    // Any other control keeps the focus.
    window->Picture2->SetFocus();
    ASSERT_TRUE(waitFor([&] { return window->Picture2->hasFocus(); }));
    window->viewer().RefreshScrollBars();
    EXPECT_TRUE(window->Picture2->hasFocus());
}
