#include <QPointer>

#include "capture/Capture.h"
#include "capture/frmCaptureRectangle.h"
#include "platform/grab/DesktopBackground.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/ScrollBar16.h"
#include "platform/toolkit/Toolbar.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/ShownOverlay.h"
#include "support/TestEnvironment.h"
#include "support/XdoTool.h"

using testing_support::noisePattern;
using testing_support::shownOverlay;
using testing_support::waitFor;
using testing_support::xdotool;

namespace {

QStringList at(int x, int y) { return {"mousemove", QString::number(x), QString::number(y)}; }

}  // namespace

// Capture Rectangular Area driven by real pointer events on the display.
class RectangleOverlayTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        screen = QGuiApplication::primaryScreen()->virtualSize();
        pattern = noisePattern(screen);
        ASSERT_TRUE(platform::setDesktopBackground(pattern));
    }

    QPointer<capture::frmCaptureRectangle> startCapture() {
        window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(5));
        QPointer<capture::frmCaptureRectangle> overlay;
        EXPECT_TRUE(waitFor([&] { return (overlay = shownOverlay()) != nullptr; }));
        if (overlay) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(overlay));
        }
        return overlay;
    }

    QImage liveScreen() {
        capture::Capture capture(*grabber);
        return capture
            .GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0, screen.width(),
                             screen.height())
            .image()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Runs the command from the toolbar, waits for the frozen screen, plays the pointer
    // script on it and waits until the main window is back.
    QImage selectWith(const QStringList& script) {
        window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(5));
        QPointer<capture::frmCaptureRectangle> overlay;
        EXPECT_TRUE(waitFor([&] { return (overlay = shownOverlay()) != nullptr; }));
        if (!overlay) return {};
        EXPECT_TRUE(QTest::qWaitForWindowExposed(overlay));
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(overlay->Picture1->Picture().image().constBits() ==
                    window->Picture2->Picture().image().constBits())
            << "the overlay shows a copy of the screen";
        EXPECT_TRUE(xdotool(script));
        EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
        return window->Picture2->Picture().image();
    }

    QSize screen;
    QImage pattern;
};

TEST_F(RectangleOverlayTest, ReleaseHandsTheSelectedScreenPixelsToTheMainWindow) {
    struct Case {
        const char* name;
        QStringList script;
        QRect expected;  // empty: a cancel, which leaves the earlier picture
    };
    // Each case in a corner of its own: a compositing manager without a desktop window
    // can leave the last frozen screen, band and all, on the root until something else
    // paints there.
    const Case cases[] = {
        {"down and right",
         at(10, 10) + QStringList{"mousedown", "1"} + at(15, 12) + at(20, 15) +
             QStringList{"mouseup", "1"},
         QRect(10, 10, 10, 5)},
        {"up and left",
         at(220, 115) + QStringList{"mousedown", "1"} + at(214, 113) + at(210, 110) +
             QStringList{"mouseup", "1"},
         QRect(210, 110, 10, 5)},
        {"click", at(330, 30) + QStringList{"click", "1"}, QRect()},
        {"right click", at(430, 30) + QStringList{"click", "3"}, QRect()},
        {"right drag",
         at(10, 10) + QStringList{"mousedown", "3"} + at(40, 30) + QStringList{"mouseup", "3"},
         QRect()},
        {"horizontal only",
         at(10, 10) + QStringList{"mousedown", "1"} + at(60, 10) + QStringList{"mouseup", "1"},
         QRect()},
        {"escape", at(530, 30) + QStringList{"key", "Escape"}, QRect()},
        {"escape while dragging",
         at(10, 10) + QStringList{"mousedown", "1"} + at(40, 30) +
             QStringList{"key", "Escape", "mouseup", "1"},
         QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->Picture2->setPicture(solidPicture(40, 30));
        const qint64 earlier = window->Picture2->Picture().Handle();
        const QImage selected = selectWith(c.script);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(window->Picture2->Picture().Handle(), earlier);
            continue;
        }
        ASSERT_EQ(selected.size(), c.expected.size());
        EXPECT_TRUE(selected.convertToFormat(QImage::Format_RGB32) == pattern.copy(c.expected))
            << "the selection differs from the screen (is the main window in it?)";
    }
}

// The pixel under the pointer at the far corner is not included, and the main window is
// nowhere in the picture.
TEST_F(RectangleOverlayTest, WholeScreenDragIsOnePixelShortOfTheScreen) {
    const int right = screen.width() - 1;
    const int bottom = screen.height() - 1;
    const QImage selected =
        selectWith(at(0, 0) + QStringList{"mousedown", "1"} + at(right / 2, bottom / 2) +
                   at(right, bottom) + QStringList{"mouseup", "1"});
    ASSERT_EQ(selected.size(), QSize(right, bottom));
    EXPECT_TRUE(selected.convertToFormat(QImage::Format_RGB32) == pattern.copy(0, 0, right, bottom))
        << "the selection differs from the screen (is the main window in it?)";
}

TEST_F(RectangleOverlayTest, MainWindowComesBackWithItsViewAtTheTopLeft) {
    window->mnuFullScreen_Click();
    ASSERT_TRUE(waitFor([&] { return window->VScroll1->Visible(); }));
    window->VScroll1->setValue(window->VScroll1->Max());
    window->HScroll1->setValue(window->HScroll1->Max());
    ASSERT_LT(window->Picture2->Top(), 0);

    selectWith(at(100, 100) + QStringList{"mousedown", "1"} + at(150, 130) +
               QStringList{"mouseup", "1"});

    // The main window's activation, which may come a while after it is shown, resets the view.
    EXPECT_TRUE(waitFor([&] {
        return !window->VScroll1->Visible() && !window->HScroll1->Visible() &&
               window->Picture2->Top() == 0 && window->Picture2->Left() == 0;
    }));
    EXPECT_EQ(window->Picture2->width(), 50);
}

// A dock of another kind of window stays under the frozen screen, which covers every
// pixel of the screen at its true place.
TEST_F(RectangleOverlayTest, FrozenScreenCoversTheWholeScreenAboveADock) {
    QWidget dock;
    dock.setAttribute(Qt::WA_X11NetWmWindowTypeDock);
    dock.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    dock.setAutoFillBackground(true);
    dock.setPalette(QPalette(Qt::red));
    dock.setGeometry(0, 0, screen.width(), 40);
    dock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dock));

    QPointer<capture::frmCaptureRectangle> overlay = startCapture();
    ASSERT_TRUE(overlay);
    const QImage frozen =
        overlay->Picture1->Picture().image().convertToFormat(QImage::Format_RGB32);
    dock.setPalette(QPalette(Qt::green));
    dock.repaint();
    QTest::qWait(0);
    EXPECT_TRUE(waitFor([&] { return liveScreen() == frozen; }))
        << "the screen shows something other than the frozen picture";

    ASSERT_TRUE(xdotool(at(5, 5) + QStringList{"click", "1"}));
    EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
}

// Clicks queued behind the release that ends the selection (a double click with no delay,
// clicks sent while the machine is busy) reach the frozen screen while that release pumps
// events: they are part of it, and the selection is the drag's.
TEST_F(RectangleOverlayTest, ClicksQueuedBehindTheReleaseAreHarmless) {
    QPointer<capture::frmCaptureRectangle> overlay = startCapture();
    ASSERT_TRUE(overlay);
    QWidget* canvas = overlay->Picture1->childAt(overlay->Picture1->mapFromGlobal(QPoint(10, 10)));
    ASSERT_NE(canvas, nullptr);
    const auto post = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        const QPointF local = canvas->mapFromGlobal(QPointF(at));
        QCoreApplication::postEvent(
            canvas, new QMouseEvent(type, local, canvas->mapTo(canvas->window(), local),
                                    QPointF(at), button, held, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    post(QEvent::MouseMove, {20, 15}, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, {20, 15}, Qt::LeftButton, Qt::NoButton);
    for (int click = 0; click < 3; ++click) {
        post(QEvent::MouseButtonPress, {40, 40}, Qt::LeftButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, {40, 40}, Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
    const QImage selected = window->Picture2->Picture().image();
    ASSERT_EQ(selected.size(), QSize(10, 5));
    EXPECT_TRUE(selected.convertToFormat(QImage::Format_RGB32) == pattern.copy(10, 10, 10, 5));
}
