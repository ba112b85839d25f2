/*
 * Compares screen grabs pixel by pixel with known pictures. Most tests set a pattern as the
 * desktop background, grab through a Capture built on the grabber of one backend, and compare the
 * result with the pattern or a picture derived from it. Plain desktop grabs run on three backends,
 * and the edge, window and failure cases on the two X11 ones. The shared memory tests instead
 * count the segments this process holds as pictures come and go. The background belongs to the
 * display and outlasts a test, so a test that compares pixels sets its own first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <vector>

#include "capture/Capture.h"
#include "platform/grab/DesktopBackground.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"
#include "support/SharedMemorySegments.h"
#include "support/TestEnvironment.h"

using capture_testing::backendLabel;
using capture_testing::firstDifference;
using platform::GrabBackend;
using testing_support::knownPattern;

namespace {

// Patterns are made this large so that a screen coordinate is also the pattern's coordinate.
QSize screenSize() { return QGuiApplication::primaryScreen()->geometry().size(); }

class ScreenGrabTrueColourTest : public testing::TestWithParam<GrabBackend> {};

TEST_P(ScreenGrabTrueColourTest, CopiesTheScreenPixelForPixelWithoutPalette) {
    // Declared before the Capture that is built on it, so it is destroyed after it.
    const auto grabber = platform::makeScreenGrabber(GetParam());
    capture::Capture capture(*grabber);
    const QImage pattern = knownPattern(screenSize());
    ASSERT_TRUE(platform::setDesktopBackground(pattern));
    const platform::WindowHandle desktop = grabber->GetDesktopWindow();

    const platform::PictureObject whole =
        capture.GrabWindowImage(desktop, false, 0, 0, pattern.width(), pattern.height());
    EXPECT_FALSE(whole.hasPalette());
    EXPECT_EQ(firstDifference(whole.image(), pattern), "");

    // An offset on both axes shows that the origin is honoured: pixel (0, 0) of the piece must be
    // pixel (37, 53) of the pattern. The screen has to be at least 338 by 260 to hold this part.
    const QRect part(37, 53, 301, 207);
    const platform::PictureObject piece =
        capture.GrabWindowImage(desktop, false, part.x(), part.y(), part.width(), part.height());
    EXPECT_EQ(firstDifference(piece.image(), pattern.copy(part)), "");
}

INSTANTIATE_TEST_SUITE_P(Backends, ScreenGrabTrueColourTest,
                         testing::Values(GrabBackend::X11Shm, GrabBackend::X11GetImage,
                                         GrabBackend::Qt),
                         backendLabel);

class ScreenGrabTest : public testing::TestWithParam<GrabBackend> {};

TEST_P(ScreenGrabTest, PixelsBeyondTheScreenEdgeComeOutBlack) {
    const auto grabber = platform::makeScreenGrabber(GetParam());
    capture::Capture capture(*grabber);
    const QImage pattern = knownPattern(screenSize());
    ASSERT_TRUE(platform::setDesktopBackground(pattern));

    // Only the top left 10 by 5 pixels of this request lie on the screen. On a 1000 by 800 screen
    // it starts at (990, 795) and runs to (1019, 814), past both edges.
    const QRect request(pattern.width() - 10, pattern.height() - 5, 30, 20);
    const platform::PictureObject picture =
        capture.GrabWindowImage(grabber->GetDesktopWindow(), false, request.x(), request.y(),
                                request.width(), request.height());

    QImage expected(request.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            expected.setPixel(x, y, pattern.pixel(request.x() + x, request.y() + y));
    EXPECT_EQ(firstDifference(picture.image(), expected), "");
}

TEST_P(ScreenGrabTest, AWindowIsGrabbedWhereItStands) {
    const auto grabber = platform::makeScreenGrabber(GetParam());
    capture::Capture capture(*grabber);
    const QImage pattern = knownPattern(screenSize());
    ASSERT_TRUE(platform::setDesktopBackground(pattern));
    QWidget window;
    // Without a frame the client area and the whole window begin at the same corner, so the loop
    // below can expect the same pixels for both values of clientArea.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setStyleSheet(QStringLiteral("background: #c01020"));
    window.setGeometry(120, 90, 64, 48);
    window.show();
    const auto handle = static_cast<platform::WindowHandle>(window.winId());
    QImage allRed(window.size(), QImage::Format_RGB32);
    allRed.fill(QColor(0xc0, 0x10, 0x20));
    const auto grabOfWindow = [&] {
        return capture.GrabWindowImage(handle, true, 0, 0, window.width(), window.height()).image();
    };
    // show() returns before the window is necessarily drawn, so the grab is repeated until it
    // comes out red. The message makes one more grab to say where it still differs.
    ASSERT_TRUE(testing_support::waitFor([&] {
        return firstDifference(grabOfWindow(), allRed).empty();
    })) << firstDifference(grabOfWindow(), allRed);

    // One pixel up and left of the window is the desktop, in either context.
    for (const bool clientArea : {true, false}) {
        // With the window at (120, 90), this 2 by 2 request starts at screen pixel (119, 89). Its
        // pixel (0, 0) is therefore desktop and its pixel (1, 1) is the window's own first pixel.
        const QImage corner = capture.GrabWindowImage(handle, clientArea, -1, -1, 2, 2).image();
        ASSERT_EQ(corner.size(), QSize(2, 2));
        // The mask drops the alpha byte, so only the colours are compared.
        EXPECT_EQ(corner.pixel(0, 0) & 0xffffff, pattern.pixel(119, 89) & 0xffffff) << clientArea;
        EXPECT_EQ(corner.pixel(1, 1) & 0xffffff, allRed.pixel(0, 0) & 0xffffff) << clientArea;
    }
}

TEST_P(ScreenGrabTest, AFailingStepGivesTheEmptyPicture) {
    const auto grabber = platform::makeScreenGrabber(GetParam());
    capture::Capture capture(*grabber);
    const platform::WindowHandle desktop = grabber->GetDesktopWindow();

    EXPECT_TRUE(capture.GrabWindowImage(desktop, false, 0, 0, 0, 10).isEmpty());
    EXPECT_TRUE(capture.GrabWindowImage(desktop, false, 0, 0, 10, -1).isEmpty());
    const platform::WindowHandle noSuchWindow = 0x1fffff0;
    EXPECT_TRUE(capture.GrabWindowImage(noSuchWindow, false, 0, 0, 10, 10).isEmpty());
    // A valid grab comes last, to show that the failures before it leave the same grabber usable.
    EXPECT_FALSE(capture.GrabWindowImage(desktop, false, 0, 0, 10, 10).isEmpty());
}

// The Qt backend takes part only in ScreenGrabTrueColourTest.
INSTANTIATE_TEST_SUITE_P(Backends, ScreenGrabTest,
                         testing::Values(GrabBackend::X11Shm, GrabBackend::X11GetImage),
                         backendLabel);

using testing_support::segmentsOfThisProcess;

TEST(ScreenGrabSharedMemoryTest, ReusesReleasedMemoryWithoutGrowingAndNeverAliasesALivePicture) {
    // Both are held by pointer so that they can be destroyed in the middle of the test, while
    // pictures they made are still alive.
    auto grabber = platform::makeScreenGrabber(GrabBackend::X11Shm);
    auto capture = std::make_unique<capture::Capture>(*grabber);
    const QImage first = knownPattern(screenSize(), 0);
    const QImage second = knownPattern(screenSize(), 1);
    const qsizetype screenBytes = first.sizeInBytes();
    const auto grabScreen = [&] {
        return capture->GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0, first.width(),
                                        first.height());
    };
    ASSERT_TRUE(platform::setDesktopBackground(first));

    // The picture is dropped at once, which leaves its segment idle. The next grab must take that
    // one, so the count stays at 1.
    grabScreen();
    EXPECT_EQ(segmentsOfThisProcess(screenBytes), 1);
    const platform::PictureObject kept = grabScreen();
    EXPECT_EQ(segmentsOfThisProcess(screenBytes), 1);

    ASSERT_TRUE(platform::setDesktopBackground(second));
    // The kept picture still occupies the first segment, so this grab needs a second. Writing into
    // the first would show as a change in kept.
    const platform::PictureObject next = grabScreen();
    EXPECT_EQ(segmentsOfThisProcess(screenBytes), 2);
    EXPECT_EQ(firstDifference(kept.image(), first), "");
    EXPECT_EQ(firstDifference(next.image(), second), "");

    {
        // Three pictures alive beside kept and next make 2 + 3 = 5 segments.
        const std::vector<platform::PictureObject> many{grabScreen(), grabScreen(), grabScreen()};
        EXPECT_EQ(segmentsOfThisProcess(screenBytes), 5);
    }
    // Of the three segments just released, two stay idle for reuse and one is given up: 2 held + 2
    // idle = 4.
    EXPECT_EQ(segmentsOfThisProcess(screenBytes), 4);

    // Pictures stay whole after their grabber is gone, which keeps no idle segment.
    capture.reset();
    // The Capture was built on this grabber, so it had to go first.
    grabber.reset();
    // The two idle segments went with the grabber, and those of kept and next remain.
    EXPECT_EQ(segmentsOfThisProcess(screenBytes), 2);
    EXPECT_EQ(firstDifference(kept.image(), first), "");
    EXPECT_EQ(firstDifference(next.image(), second), "");
}

// The first grab's memory is readied on a thread once the window is up; a grabber that
// goes while that still runs must neither hang nor leave the segment behind.
TEST(ScreenGrabSharedMemoryTest, AGrabberGoneBeforeItsFirstGrabLeavesNoSegment) {
    // Four bytes a pixel, so a 1920 by 1080 screen gives 8294400. Widening the first factor makes
    // the whole product qsizetype arithmetic.
    const qsizetype screenBytes = qsizetype(screenSize().width()) * screenSize().height() * 4;
    for (int round = 0; round < 3; ++round)
        platform::makeScreenGrabber(GrabBackend::X11Shm)->ReadyFirstGrab();
    // Each grabber above is a temporary, destroyed as soon as ReadyFirstGrab returns. The count is
    // polled so that cleanup ending a little later still passes.
    EXPECT_TRUE(testing_support::waitFor([&] { return segmentsOfThisProcess(screenBytes) == 0; }));
}

}  // namespace
