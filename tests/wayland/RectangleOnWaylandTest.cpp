// Capture Rectangular Area on the headless Wayland desktop: a full-screen window of the
// test shows a known pattern in place of the desktop's contents.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <optional>

#include "capture/frmCaptureRectangle.h"
#include "platform/core/DisplaySystem.h"
#include "platform/grab/ScreenshotPortal.h"
#include "platform/toolkit/PictureSurface.h"
#include "platform/toolkit/Toolbar.h"
#include "support/CaptureTestSupport.h"
#include "support/ExternalProgram.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/ShownOverlay.h"
#include "support/TestEnvironment.h"

using capture_testing::firstDifference;
using testing_support::noisePattern;
using testing_support::shownOverlay;
using testing_support::waitFor;

namespace {

class PatternWindow : public QWidget {
public:
    explicit PatternWindow(QImage pattern) : m_pattern(std::move(pattern)) {
        setWindowFlag(Qt::FramelessWindowHint);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_pattern); }

private:
    QImage m_pattern;
};

// Whether the compositor holds a window of this process full screen, asked of sway through
// its IPC and of GNOME Shell through Eval (the test session's shell allows it); none where
// the desktop offers no way to ask.
std::optional<bool> compositorHoldsOursFullScreen() {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const qint64 pid = QCoreApplication::applicationPid();
    if (desktop == QLatin1String("GNOME")) {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"))
            << QStringLiteral("global.get_window_actors().some(a => "
                              "a.meta_window.get_pid() === %1 && a.meta_window.is_fullscreen())")
                   .arg(pid));
        if (reply.arguments().size() != 2 || !reply.arguments()[0].toBool()) return false;
        return reply.arguments()[1].toString() == QLatin1String("true");
    }
    if (desktop != QLatin1String("sway")) return std::nullopt;
    const auto tree = testing_support::runProgram(
        QStringLiteral("swaymsg"),
        {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    const std::function<bool(const QJsonObject&)> holds = [&](const QJsonObject& node) {
        if (node[QLatin1String("pid")].toInteger() == pid &&
            node[QLatin1String("fullscreen_mode")].toInt() == 1)
            return true;
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node[QLatin1String(children)].toArray())
                if (holds(child.toObject())) return true;
        return false;
    };
    return holds(QJsonDocument::fromJson(tree.output).object());
}

bool screenShows(const QImage& expected) {
    return firstDifference(platform::takePortalScreenshot(), expected).empty();
}

}  // namespace

using RectangleOnWaylandTest = MainWindowFixture;

TEST_F(RectangleOnWaylandTest, FrozenScreenStandsInPlaceAndTheDragSelectsThoseScreenPixels) {
    const QImage pattern = noisePattern(QGuiApplication::primaryScreen()->geometry().size());
    // Shown first, then full screen: so the compositor gives it the output's size.
    PatternWindow desktop(pattern);
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));
    desktop.showFullScreen();
    ASSERT_TRUE(waitFor([&] { return screenShows(pattern); }, std::chrono::seconds(20)));

    window->Toolbar1_ButtonClick(window->Toolbar1->Buttons(5));
    QPointer<capture::frmCaptureRectangle> overlay;
    ASSERT_TRUE(waitFor([&] { return (overlay = shownOverlay()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    EXPECT_FALSE(window->isVisible());
    // Only the frozen screen is left to show the pattern, pixel for pixel at its place.
    desktop.hide();
    EXPECT_TRUE(waitFor([&] { return screenShows(pattern); }, std::chrono::seconds(20)))
        << "the frozen screen is not shown 1:1 over the output";
    if (!platform::windowsCanBePlaced()) {
        // Not left to where the compositor would put a window that large.
        EXPECT_NE(compositorHoldsOursFullScreen(), std::optional(false))
            << "the compositor does not hold the frozen screen full screen";
    }

    // The overlay covers the output at the desktop's top-left corner, so its own
    // coordinates are the desktop's.
    const QRect region(41, 27, 333, 211);
    const QPoint end = region.bottomRight() + QPoint(1, 1);
    QWindow* surface = overlay->windowHandle();
    QTest::mousePress(surface, Qt::LeftButton, {}, region.topLeft());
    QTest::mouseMove(surface, region.center());
    QTest::mouseMove(surface, end);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, end);

    EXPECT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
    EXPECT_EQ(firstDifference(window->Picture2->Picture().image(), pattern.copy(region)), "");
}
