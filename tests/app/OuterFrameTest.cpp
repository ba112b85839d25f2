#include <gtest/gtest.h>

#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

#include "app/frmScreenCapture.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/toolkit/WindowFrame.h"
#include "settings/SettingAccess.h"
#include "settings/SettingsSchema.h"
#include "support/ShownFrame.h"
#include "support/TestEnvironment.h"

// Placement as the window manager shows it: the frame it draws against the outer sizes
// the program sets.
namespace {

// The minimum client size the window manager is told, from its own view of the window.
QSize minimumSizeHint(WId window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                          QStringLiteral("WM_NORMAL_HINTS")});
    if (!xprop.waitForFinished(5000)) return {};
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("minimum size: (\\d+) by (\\d+)"))
            .match(QString::fromLocal8Bit(xprop.readAllStandardOutput()));
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

QMargins frameOf(QWidget& window) {
    const QRect outer = testing_support::shownFrame(window);
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

}  // namespace

class OuterFrameTest : public ::testing::Test {
protected:
    void SetUp() override { grabber = platform::makeScreenGrabber(); }

    // Starts the window as the program does; returns once it stands still on the screen.
    void start() {
        window = std::make_unique<app::frmScreenCapture>(*grabber);
        window->Load();
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(testing_support::waitUntilFrameSettles(*window));
    }

    std::unique_ptr<platform::ScreenGrabber> grabber;
    std::unique_ptr<app::frmScreenCapture> window;
};

TEST_F(OuterFrameTest, FirstStartCentresTheDesignFrameAndGivesTheDefaultOuterSize) {
    start();
    const QRect frame = testing_support::shownFrame(*window);
    EXPECT_EQ(frame.size(), QSize(8355 / 15, 6855 / 15));
    EXPECT_EQ(window->Width(), 8355);
    EXPECT_EQ(window->Height(), 6855);

    // Centred for the design size: the client area of 7920 x 5175 twips (528 x 345 pixels)
    // below the menu bar, in the frame the window manager says it will draw (a manager that
    // gives no estimate before the window shows, as fluxbox, counts as none), on the
    // 1280 x 1024 screen, in whole pixels with the half dropped.
    QWidget unshown;
    const QMargins margins = platform::frameExtents(unshown, true).value_or(QMargins());
    const QSize design(528 + margins.left() + margins.right(),
                       345 + window->menuBar()->height() + margins.top() + margins.bottom());
    EXPECT_EQ(frame.topLeft(), QPoint((1280 - design.width()) / 2, (1024 - design.height()) / 2));
}

TEST_F(OuterFrameTest, TenStartsAndClosesInARowKeepTheWindowWhereAndAsLargeAsItWas) {
    using namespace settings;
    SaveDwordSetting(kSettingsRoot, applicationKey(), kMainLeft, 1500);
    SaveDwordSetting(kSettingsRoot, applicationKey(), kMainTop, 1200);
    SaveDwordSetting(kSettingsRoot, applicationKey(), kMainWidth, 9000);
    SaveDwordSetting(kSettingsRoot, applicationKey(), kMainHeight, 7500);
    const QRect expected(100, 80, 600, 500);
    for (int run = 1; run <= 10; ++run) {
        SCOPED_TRACE(testing::Message() << "start " << run);
        start();
        ASSERT_EQ(testing_support::shownFrame(*window), expected);
        // The close box: the close logic stores the placement for the next start.
        window->close();
        window.reset();
    }
}

TEST_F(OuterFrameTest, WindowManagerIsToldTheMinimumOuterSize) {
    start();
    const QMargins margins = frameOf(*window);
    EXPECT_EQ(minimumSizeHint(window->winId()).grownBy(margins), QSize(3000 / 15, 2000 / 15));

    // The program's own sizes are not limited by the hint: the resize logic decides.
    window->setWidth(2500);
    // 4000 twips in whole pixels: 266.67 rounded.
    EXPECT_TRUE(testing_support::waitFor([&] {
        return testing_support::shownFrame(*window).width() == 267;
    })) << "outer width "
        << testing_support::shownFrame(*window).width();
}
