// The grab through the compositor's own screen copy on the headless Wayland desktops that
// test.sh starts: which grab each desktop gets, and where the compositor offers a screen
// copy, the portal's picture pixel for pixel, on one output or several, at any scale, from
// the program's window and from the command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "capture/Capture.h"
#include "platform/core/DisplaySystem.h"
#include "platform/core/PlatformError.h"
#include "platform/core/Screen.h"
#include "platform/grab/ScreenCopyGrabber.h"
#include "platform/grab/ScreenshotPortal.h"
#include "platform/toolkit/OutputWindows.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"
#include "wayland/FullScreenRun.h"
#include "wayland/KnownDesktop.h"
#include "wayland/PatternWindow.h"

using capture_testing::firstDifference;
using testing_support::waitFor;

namespace {

std::unique_ptr<platform::ScreenGrabber> screenCopyGrabber() {
    try {
        return platform::makeScreenGrabber(platform::GrabBackend::ScreenCopy);
    } catch (const platform::PlatformError&) {
        return nullptr;
    }
}

}  // namespace

// The grab each desktop of the test bed gets: where the compositor offers no screen copy
// (GNOME), the portal, as MORROWICK_GRAB=portal gets everywhere.
TEST(ScreenCopyOnWaylandTest, EachDesktopGetsItsGrab) {
    struct Case {
        const char* desktop;  // XDG_CURRENT_DESKTOP
        const char* forced;   // MORROWICK_GRAB
        const char* backend;
    };
    const Case cases[] = {
        {"sway", "", "wlr-screencopy"},
        {"sway", "portal", "portal"},
        {"GNOME", "", "portal"},
        {"GNOME", "portal", "portal"},
    };
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const QByteArray forcedBefore = qgetenv("MORROWICK_GRAB");
    bool known = false;
    for (const Case& c : cases) {
        if (desktop != c.desktop) continue;
        known = true;
        SCOPED_TRACE(std::string("MORROWICK_GRAB=") + c.forced);
        qputenv("MORROWICK_GRAB", c.forced);
        EXPECT_EQ(platform::makeScreenGrabber()->BackendName().toStdString(), c.backend);
    }
    qputenv("MORROWICK_GRAB", forcedBefore);
    if (!known) GTEST_SKIP() << "no grab is expected on the desktop " << desktop.toStdString();
}

// Without the portal (no session bus to reach it), the command line still writes the
// screen where the compositor copies it.
TEST(ScreenCopyOnWaylandTest, CommandLineCopiesTheScreenWithoutThePortal) {
    if (!screenCopyGrabber()) GTEST_SKIP() << "this desktop offers no screen copy";
    const QImage desktop = knownDesktop();
    ASSERT_FALSE(desktop.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("screen.bmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("no-bus")));
    const FullScreenRun run = runFullScreen(file, environment);
    ASSERT_TRUE(run.finished) << "the program did not end";
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.standardError.toStdString(), "");
    EXPECT_EQ(firstDifference(QImage(file), desktop), "");
}

// A pattern full screen on every output; `desktop` is what the screen shows then: the
// pattern where an output is, black elsewhere.
class ScreenCopyPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        grabber = screenCopyGrabber();
        if (!grabber) GTEST_SKIP() << "this desktop offers no screen copy";
        const QImage known = knownDesktop();
        ASSERT_FALSE(known.isNull()) << "MORROWICK_TEST_DESKTOP names no desktop";
        QList<QRect> outputs = knownOutputs();
        ASSERT_FALSE(outputs.isEmpty()) << "MORROWICK_TEST_OUTPUTS names no outputs";
        // Under XWayland one window cannot stand on a chosen output nor show device pixels
        // of a scaled one.
        if (platform::windowsCanBePlaced() &&
            (outputs.size() > 1 || platform::Screen::PixelWidth() != known.width()))
            GTEST_SKIP() << "an XWayland window cannot show the pattern on these outputs";
        ASSERT_TRUE(waitFor([&] { return QGuiApplication::screens().size() == outputs.size(); }));
        QList<QScreen*> screens = QGuiApplication::screens();
        std::sort(screens.begin(), screens.end(), [](QScreen* left, QScreen* right) {
            return left->geometry().x() < right->geometry().x();
        });
        std::sort(outputs.begin(), outputs.end(),
                  [](QRect left, QRect right) { return left.x() < right.x(); });

        const QImage pattern = testing_support::noisePattern(known.size());
        desktop = QImage(known.size(), QImage::Format_RGB32);
        desktop.fill(Qt::black);
        QPainter painter(&desktop);
        for (qsizetype index = 0; index < screens.size(); ++index) {
            const QRect area = outputs[index];
            painter.drawImage(area.topLeft(), pattern, area);
            auto& shown = m_windows.emplace_back(
                std::make_unique<PatternWindow>(screens[index], pattern.copy(area)));
            shown->resize(screens[index]->geometry().size());
            shown->setWindowState(Qt::WindowFullScreen);
            shown->show();
            platform::keepFullScreenOn(*shown, *screens[index]);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.get()));
        }
        painter.end();
        // The copy alone is quick to ask again and again; a copy that is never the pattern
        // fails here.
        ASSERT_TRUE(waitFor(
            [&] { return firstDifference(platform::copyDesktop().image(), desktop).empty(); },
            std::chrono::seconds(20)))
            << "the pattern is not on the screen, or the copy is not the screen: "
            << firstDifference(platform::takePortalScreenshot(), desktop);
    }

    std::unique_ptr<platform::ScreenGrabber> grabber;
    QImage desktop;

private:
    std::vector<std::unique_ptr<PatternWindow>> m_windows;
};

TEST_F(ScreenCopyPictureTest, GivesThePortalsPicturePixelForPixel) {
    capture::Capture capture(*grabber);
    const platform::PictureObject whole = capture.GrabWindowImage(
        0, false, 0, 0, platform::Screen::PixelWidth(), platform::Screen::PixelHeight());
    EXPECT_EQ(firstDifference(whole.image(), desktop), "");
    EXPECT_EQ(firstDifference(whole.image(), platform::takePortalScreenshot()), "");
    EXPECT_EQ(grabber->BackendName().toStdString(), "wlr-screencopy");
}

// A rectangle in the program's pixels comes from the device pixels it covers, also on an
// output at a scale; the part's numbers are even, so it has whole pixels in each.
TEST_F(ScreenCopyPictureTest, CutsARectangleInTheProgramsPixels) {
    capture::Capture capture(*grabber);
    const QRect part(38, 54, 302, 208);
    const platform::PictureObject piece =
        capture.GrabWindowImage(0, false, part.x(), part.y(), part.width(), part.height());
    const int scale = desktop.width() / platform::Screen::PixelWidth();
    EXPECT_EQ(firstDifference(piece.image(),
                              desktop.copy(QRect(part.topLeft() * scale, part.size() * scale))),
              "");
}
