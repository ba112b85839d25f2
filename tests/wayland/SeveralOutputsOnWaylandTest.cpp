// Capture Rectangular Area on a headless Wayland desktop started with more than one output
// (skipped with one): windows of the test show a known pattern across the desktop in place
// of its contents, one pixel per device pixel at whatever scale the session gives.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "capture/FrozenOutput.h"
#include "capture/frmCaptureRectangle.h"
#include "platform/core/DisplaySystem.h"
#include "platform/grab/ScreenshotPortal.h"
#include "platform/toolkit/OutputWindows.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"
#include "support/CaptureTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/ShownOverlay.h"
#include "support/TestEnvironment.h"
#include "wayland/KnownDesktop.h"
#include "wayland/PatternWindow.h"

using capture_testing::firstDifference;
using testing_support::noisePattern;
using testing_support::shownOverlay;
using testing_support::waitFor;

class SeveralOutputsOnWaylandTest : public MainWindowFixture {
protected:
    void SetUp() override {
        // Under XWayland the frozen screen is X11's single window; this test's pattern
        // windows could not be put on the output of their choosing there.
        if (platform::windowsCanBePlaced()) GTEST_SKIP() << "for native Wayland clients";
        const QList<QRect> outputs = knownOutputs();
        if (outputs.size() < 2) GTEST_SKIP() << "the Wayland session has one output";
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::screens().size() == outputs.size(); }))
            << "Qt sees " << QGuiApplication::screens().size() << " of " << outputs.size()
            << " outputs";
        m_scale = QGuiApplication::primaryScreen()->devicePixelRatio();
        for (QScreen* screen : QGuiApplication::screens())
            ASSERT_EQ(screen->devicePixelRatio(), m_scale) << "the outputs' scales differ";
        // Qt's screen geometry is in logical units on sway and in device pixels on GNOME
        // at a scale; the session's outputs, side by side, are in device pixels on both.
        QList<QScreen*> screens = QGuiApplication::screens();
        std::sort(screens.begin(), screens.end(), [](QScreen* left, QScreen* right) {
            return left->geometry().x() < right->geometry().x();
        });
        QList<QRect> sorted = outputs;
        std::sort(sorted.begin(), sorted.end(),
                  [](QRect left, QRect right) { return left.x() < right.x(); });
        for (qsizetype index = 0; index < screens.size(); ++index)
            m_outputOf[screens[index]] = sorted[index];
        m_leftToRight = sorted;
        m_desktopSize = knownDesktop().size();
        ASSERT_FALSE(m_desktopSize.isEmpty()) << "MORROWICK_TEST_DESKTOP names no desktop";
        MainWindowFixture::SetUp();
        showPattern();
    }
    void TearDown() override {
        m_patternWindows.clear();
        window.reset();
    }

    // A pattern window full screen on every output; `desktop` is what the portal's picture
    // should then show: the pattern where an output is, black elsewhere. The main window
    // shows above them again, as before a capture: GNOME puts new windows under the active
    // one.
    void showPattern() {
        window->hide();
        const QImage pattern = noisePattern(m_desktopSize);
        m_patternWindows.clear();
        desktop = QImage(pattern.size(), QImage::Format_RGB32);
        desktop.fill(Qt::black);
        QPainter painter(&desktop);
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect area = m_outputOf.value(screen);
            painter.drawImage(area.topLeft(), pattern, area);
            auto& shown = m_patternWindows.emplace_back(
                std::make_unique<PatternWindow>(screen, pattern.copy(area)));
            // Full screen from the start, on its output before the compositor maps it there:
            // on sway a window made full screen later takes the state from the one already
            // on that output.
            shown->resize(screen->geometry().size());
            shown->setWindowState(Qt::WindowFullScreen);
            shown->show();
            platform::keepFullScreenOn(*shown, *screen);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        }
        painter.end();
        ASSERT_TRUE(waitFor([&] { return screenShows(desktop); }, std::chrono::seconds(20)))
            << "the pattern is not on the screen: "
            << firstDifference(platform::takePortalScreenshot(), desktop);
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    bool screenShows(const QImage& expected) {
        return firstDifference(platform::takePortalScreenshot(), expected).empty();
    }

    // Starts the capture and waits until only the frozen screen shows the pattern.
    QPointer<capture::frmCaptureRectangle> startCapture() {
        window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(5));
        QPointer<capture::frmCaptureRectangle> overlay;
        EXPECT_TRUE(waitFor([&] { return (overlay = shownOverlay()) != nullptr; }));
        if (!overlay) return overlay;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(overlay));
        for (QWidget* second : frozenOutputs()) EXPECT_TRUE(QTest::qWaitForWindowExposed(second));
        for (auto& shown : m_patternWindows) shown->hide();
        EXPECT_TRUE(waitFor([&] { return screenShows(desktop); }, std::chrono::seconds(20)))
            << "the frozen screen does not show every output's part 1:1";
        return overlay;
    }

    // The frozen screen's windows over further outputs; none where one window covers all.
    static std::vector<QWidget*> frozenOutputs() {
        std::vector<QWidget*> shown;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<capture::FrozenOutput*>(widget) && widget->isVisible())
                shown.push_back(widget);
        return shown;
    }

    // The window the second output shows.
    static QWidget* onSecondOutput(capture::frmCaptureRectangle& overlay) {
        const auto further = frozenOutputs();
        return further.empty() ? &overlay : further.front();
    }
    // A pixel of the desktop in the coordinates of a frozen-screen window: the overlay's
    // output is the first, a further window's the second. Not the window's screen(): on
    // GNOME at a scale Qt places the windows by geometry it has in device pixels and takes
    // the second output's window to be on the first.
    QPoint inWindow(QWidget& shown, QPoint desktopPixel) const {
        const QRect output =
            m_leftToRight.value(qobject_cast<capture::FrozenOutput*>(&shown) ? 1 : 0);
        return (desktopPixel - output.topLeft()) / m_scale;
    }

    QImage desktop;
    qreal m_scale = 1;

private:
    QSize m_desktopSize;
    QHash<QScreen*, QRect> m_outputOf;
    QList<QRect> m_leftToRight;
    std::vector<std::unique_ptr<PatternWindow>> m_patternWindows;
};

// Pressed on one output's window, the pointer's events keep coming to that window in its
// coordinates (the implicit grab), also once it is over the other output.
TEST_F(SeveralOutputsOnWaylandTest, ADragAcrossTwoOutputsSelectsThoseDesktopPixels) {
    struct Case {
        const char* name;
        bool pressedOnSecond;
        QPoint from, to;  // desktop pixels at scale 1
    };
    const Case cases[] = {
        {"from the first output onto the second", false, {1000, 100}, {1400, 300}},
        {"from the second output onto the first", true, {1500, 350}, {900, 40}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.from *= m_scale;
        c.to *= m_scale;
        QPointer<capture::frmCaptureRectangle> overlay = startCapture();
        ASSERT_TRUE(overlay);
        QWidget* pressed = c.pressedOnSecond ? onSecondOutput(*overlay) : overlay.data();
        const auto local = [&](QPoint point) { return inWindow(*pressed, point); };
        QTest::mousePress(pressed->windowHandle(), Qt::LeftButton, {}, local(c.from));
        QTest::mouseMove(pressed->windowHandle(), local((c.from + c.to) / 2));
        QTest::mouseMove(pressed->windowHandle(), local(c.to));
        QTest::mouseRelease(pressed->windowHandle(), Qt::LeftButton, {}, local(c.to));
        EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
        EXPECT_TRUE(frozenOutputs().empty());
        const QRect selected(
            QPoint(std::min(c.from.x(), c.to.x()), std::min(c.from.y(), c.to.y())),
            QSize(std::abs(c.to.x() - c.from.x()), std::abs(c.to.y() - c.from.y())));
        EXPECT_EQ(firstDifference(window->Picture2->Picture().image(), desktop.copy(selected)), "");
        showPattern();
    }
}

TEST_F(SeveralOutputsOnWaylandTest, EscapeOnTheSecondOutputCancels) {
    const QImage before = window->Picture2->Picture().image();
    QPointer<capture::frmCaptureRectangle> overlay = startCapture();
    ASSERT_TRUE(overlay);
    QTest::keyClick(onSecondOutput(*overlay), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
    EXPECT_TRUE(frozenOutputs().empty());
    EXPECT_TRUE(window->Picture2->Picture().image() == before);
}
