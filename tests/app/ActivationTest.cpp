/*
 * Moves the real X input focus with xdotool and checks whether a scrolled picture jumps back to
 * its top. SetUp loads a picture too tall for the viewport; the activation tests scroll down, give
 * the focus to another window and back, and compare the picture's Top. Focus changes arrive
 * asynchronously, so each one is followed by a wait for isActiveWindow() before the next step. The
 * last test calls the refresh directly to see where the keyboard focus goes.
 */
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <functional>
#include <memory>

#include "about/frmAbout.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "support/MainWindowFixture.h"
#include "support/ShownFrame.h"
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
        ASSERT_TRUE(testing_support::waitUntilFrameSettles(*window));
        ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*window)}));
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        // The refresh makes the bars take account of the new picture; without a visible vertical
        // bar the tests would have nothing to scroll.
        window->Picture2->setPicture(solidPicture(2000, 1500));
        window->viewer().RefreshScrollBars();
        ASSERT_TRUE(window->VScroll1->Visible());
    }

    void scrollDown() {
        window->VScroll1->setValue(window->VScroll1->Max());
        // Scrolling down moves the picture up behind the viewport, so a negative Top means
        // scrolled.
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
    // The first --sync waits until the window exists; %1 stands for the first window the search
    // found.
    ASSERT_TRUE(xdotool({"search", "--sync", "--name", title, "windowfocus", "--sync", "%1"}));
    ASSERT_TRUE(waitFor([&] { return !window->isActiveWindow(); }));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*window)}));
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    // Lets events already queued run, so a refresh set off by the activation would show in the
    // check.
    QTest::qWait(0);
    EXPECT_EQ(window->Picture2->Top(), top);
    // The process must have ended before its QProcess object is destroyed.
    other.kill();
    other.waitForFinished();
}

// Only the program's own forms take turns as its active window: a message box or a file
// dialog is not one, so returning from Open, Save As or Copy's message keeps the view.
struct OtherWindow {
    const char* label;
    std::function<std::unique_ptr<QWidget>(QWidget* owner)> make;
    // True when coming back from this window must scroll the view to the top.
    bool refreshes;
};

// GoogleTest finds this by its name and prints the label for a parameter instead of its raw bytes.
void PrintTo(const OtherWindow& other, std::ostream* out) { *out << other.label; }

class ReturnFromWindowTest : public ActivationTest,
                             public testing::WithParamInterface<OtherWindow> {};

TEST_P(ReturnFromWindowTest, RefreshesTheViewOnlyAfterAForm) {
    scrollDown();
    const float top = window->Picture2->Top();
    const std::unique_ptr<QWidget> other = GetParam().make(window.get());
    // Shown without exec(), so the message box and file dialog do not block the test.
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*other)}));
    ASSERT_TRUE(waitFor([&] { return other->isActiveWindow(); }));
    other->close();
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", windowId(*window)}));
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
    if (GetParam().refreshes) {
        EXPECT_TRUE(waitFor([&] { return window->Picture2->Top() == 0; }));
        EXPECT_EQ(window->VScroll1->Value(), 0);
    } else {
        // That nothing happens cannot be waited for, so a late refresh gets 100 ms to show itself.
        QTest::qWait(100);
        EXPECT_EQ(window->Picture2->Top(), top);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OwnWindows, ReturnFromWindowTest,
    testing::Values(
        OtherWindow{"AboutForm",
                    [](QWidget* owner) { return std::make_unique<about::frmAbout>(owner); }, true},
        OtherWindow{"MessageBox",
                    [](QWidget* owner) {
                        return std::make_unique<QMessageBox>(
                            QMessageBox::Information, QStringLiteral("Glenvarro"),
                            QStringLiteral("Copied."), QMessageBox::Ok, owner);
                    },
                    false},
        OtherWindow{"FileDialog",
                    [](QWidget* owner) { return std::make_unique<QFileDialog>(owner); }, false}),
    [](const testing::TestParamInfo<OtherWindow>& info) { return info.param.label; });

// The refresh takes the focus off a scroll bar only; the second half guards against it taking the
// focus from the picture too.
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
