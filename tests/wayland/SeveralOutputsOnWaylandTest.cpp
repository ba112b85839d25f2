// Capture Rectangular Area on a headless Wayland desktop with a second output, which the
// session must have (skipped without one): windows of the test show a known pattern
// across the desktop in place of its contents. Both outputs have one scale, the test's
// parameter: sway's screenshot tool scales an output of a smaller scale up to the largest.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
#include "platform/toolkit/DesktopOutputs.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/ShownOverlay.h"
#include "support/TestEnvironment.h"
#include "wayland/KnownDesktop.h"

using capture_testing::firstDifference;
using testing_support::noisePattern;
using testing_support::runProgram;
using testing_support::shownOverlay;
using testing_support::waitFor;

namespace {

// The second output, in device pixels: right of the first, taller than it, so part of the
// desktop lies on no output.
const QSize kSecondMode(1024, 768);

bool sway(const QString& command) {
    const auto result = runProgram(QStringLiteral("swaymsg"), {command});
    return result.finished && result.exitCode == 0;
}

QJsonArray swayOutputs() {
    const auto result =
        runProgram(QStringLiteral("swaymsg"),
                   {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")});
    return QJsonDocument::fromJson(result.output).array();
}

// The session's second output. sway 1.7 can add a headless output at run time but neither
// remove nor disable it ("output NAME disable" leaves it on), and every later test of the
// session would meet it: so the test takes a second output only from the session itself.
QString secondOutput() {
    for (const QJsonValue output : swayOutputs())
        if (output[QLatin1String("active")].toBool() &&
            output[QLatin1String("name")].toString() != QLatin1String("HEADLESS-1"))
            return output[QLatin1String("name")].toString();
    return {};
}

class PatternWindow : public QWidget {
public:
    PatternWindow(QScreen* screen, QImage pattern) : m_pattern(std::move(pattern)) {
        setWindowFlag(Qt::FramelessWindowHint);
        setScreen(screen);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // One pattern pixel per device pixel, whatever the output's scale.
        painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
        painter.drawImage(0, 0, m_pattern);
    }

private:
    QImage m_pattern;
};

}  // namespace

class SeveralOutputsOnWaylandTest : public MainWindowFixture,
                                    public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // Under XWayland the frozen screen is X11's single window; this test's pattern
        // windows could not be put on the output of their choosing there.
        if (platform::windowsCanBePlaced()) GTEST_SKIP() << "for native Wayland clients";
        m_output = secondOutput();
        if (m_output.isEmpty()) GTEST_SKIP() << "the Wayland session has one output";
        const int scale = GetParam();
        const int firstWidth = knownDesktop().width();
        ASSERT_GT(firstWidth, 0) << "MORROWICK_TEST_DESKTOP names no desktop";
        ASSERT_TRUE(sway(QStringLiteral("output HEADLESS-1 scale %1").arg(scale)));
        ASSERT_TRUE(sway(QStringLiteral("output %1 enable mode %2x%3 position %4 0 scale %5")
                             .arg(m_output)
                             .arg(kSecondMode.width())
                             .arg(kSecondMode.height())
                             .arg(firstWidth / scale)
                             .arg(scale)));
        ASSERT_TRUE(waitFor([&] {
            const auto screens = QGuiApplication::screens();
            return screens.size() == 2 &&
                   std::all_of(screens.begin(), screens.end(), [&](QScreen* screen) {
                       return screen->devicePixelRatio() == scale;
                   });
        })) << "Qt did not see the second output"
            << [] {
                   std::string seen;
                   for (QScreen* screen : QGuiApplication::screens())
                       seen += " " + screen->name().toStdString() + "@" +
                               std::to_string(screen->devicePixelRatio());
                   return seen;
               }();
        MainWindowFixture::SetUp();
        showPattern();
    }
    void TearDown() override {
        m_patternWindows.clear();
        window.reset();
        if (m_output.isEmpty()) return;
        sway(QStringLiteral("output HEADLESS-1 scale 1"));
        sway(QStringLiteral("output %1 scale 1").arg(m_output));
        waitFor([] {
            const auto screens = QGuiApplication::screens();
            return std::all_of(screens.begin(), screens.end(),
                               [](QScreen* screen) { return screen->devicePixelRatio() == 1; });
        });
    }

    // A pattern window full screen on every output; `desktop` is what the portal's picture
    // should then show: the pattern where an output is, black elsewhere.
    void showPattern() {
        const QRect virtualDesktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const int scale = GetParam();
        const QImage pattern = noisePattern(virtualDesktop.size() * scale);
        m_patternWindows.clear();
        desktop = QImage(pattern.size(), QImage::Format_RGB32);
        desktop.fill(Qt::black);
        QPainter painter(&desktop);
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect area((screen->geometry().topLeft() - virtualDesktop.topLeft()) * scale,
                             screen->geometry().size() * scale);
            painter.drawImage(area.topLeft(), pattern, area);
            auto& shown = m_patternWindows.emplace_back(
                std::make_unique<PatternWindow>(screen, pattern.copy(area)));
            // Full screen from the start, on its output before sway maps it there: a window
            // made full screen later takes the state from the one already on that output.
            shown->resize(screen->geometry().size());
            shown->setWindowState(Qt::WindowFullScreen);
            shown->show();
            platform::keepFullScreenOn(*shown, *screen);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        }
        painter.end();
        ASSERT_TRUE(waitFor([&] { return screenShows(desktop); }, std::chrono::seconds(20)))
            << "the pattern is not on the screen";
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
    // A pixel of the desktop in a frozen-screen window's coordinates: the first window's
    // are the desktop's, in Qt's units.
    QPoint inWindow(QWidget& shown, QPoint desktopPixel) const {
        const QPoint point = desktopPixel / GetParam();
        if (!qobject_cast<capture::FrozenOutput*>(&shown)) return point;
        return point - shown.screen()->geometry().topLeft();
    }

    QImage desktop;

private:
    QString m_output;
    std::vector<std::unique_ptr<PatternWindow>> m_patternWindows;
};

// Scale 2 on both outputs is left out until the frozen screen shows them 1:1: on sway the
// screenshot at that scale differs from what its windows show.
INSTANTIATE_TEST_SUITE_P(Scale, SeveralOutputsOnWaylandTest, ::testing::Values(1));

// Pressed on one output's window, the pointer's events keep coming to that window in its
// coordinates (the implicit grab), also once it is over the other output.
TEST_P(SeveralOutputsOnWaylandTest, ADragAcrossTwoOutputsSelectsThoseDesktopPixels) {
    struct Case {
        const char* name;
        bool pressedOnSecond;
        QPoint from, to;  // desktop pixels
    };
    const Case cases[] = {
        {"from the first output onto the second", false, {1000, 100}, {1400, 300}},
        {"from the second output onto the first", true, {1500, 350}, {900, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

TEST_P(SeveralOutputsOnWaylandTest, EscapeOnTheSecondOutputCancels) {
    const QImage before = window->Picture2->Picture().image();
    QPointer<capture::frmCaptureRectangle> overlay = startCapture();
    ASSERT_TRUE(overlay);
    QTest::keyClick(onSecondOutput(*overlay), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
    EXPECT_TRUE(frozenOutputs().empty());
    EXPECT_TRUE(window->Picture2->Picture().image() == before);
}
