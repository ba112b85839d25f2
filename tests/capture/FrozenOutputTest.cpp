// The frozen screen's window over a further output, driven on any display: here it is
// handed a made-up output (the display's own screen, standing for a part of the picture
// away from its top-left corner), so its events and its pixels can be checked off Wayland.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "capture/FrozenOutput.h"
#include "capture/frmCaptureRectangle.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"

using capture::FrozenOutput;
using capture_testing::firstDifference;
using testing_support::noisePattern;
using testing_support::waitFor;

namespace {

// The further output's part of the picture.
const QRect kFurther(300, 200, 400, 300);

// A frozen screen of a known picture with one further output, and what it reported.
class FrozenOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        pattern = noisePattern(QGuiApplication::primaryScreen()->virtualSize());
        overlay = new capture::frmCaptureRectangle();
        QObject::connect(overlay, &capture::frmCaptureRectangle::SelectionMade,
                         [this](const platform::PictureObject& picture) {
                             selections.push_back(picture.image());
                         });
        QObject::connect(overlay, &capture::frmCaptureRectangle::Cancelled, [this] { ++cancels; });
        QObject::connect(overlay, &capture::frmCaptureRectangle::Unloaded, [this] { ++unloads; });
        overlay->ShowPicture(platform::PictureObject(pattern));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
        further = &overlay->openWindowOn({.name = QGuiApplication::primaryScreen()->name(),
                                          .logical = kFurther,
                                          .units = {},
                                          .inPicture = kFurther,
                                          .ownPixels = {},
                                          .devicePixels = kFurther.size()});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(further));
    }
    void TearDown() override { delete overlay.data(); }

    // The rectangle a drag between two points selects: right and bottom left out.
    static QRect spanned(QPoint from, QPoint to) {
        return {QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                QSize(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()))};
    }
    // A point of the picture in the further window's own coordinates.
    static QPoint onFurther(QPoint picture) { return picture - kFurther.topLeft(); }

    // Waits until the frozen screen is gone, both windows of it.
    bool goneAsAWhole() {
        return waitFor([&] { return overlay.isNull(); }) && unloads == 1;
    }

    QImage pattern;
    QPointer<capture::frmCaptureRectangle> overlay;
    QPointer<FrozenOutput> further;
    std::vector<QImage> selections;
    int cancels = 0;
    int unloads = 0;
};

}  // namespace

TEST_F(FrozenOutputTest, ShowsItsPartOfThePictureAndTheBandOverIt) {
    const QImage shown = further->grab(QRect(QPoint(), kFurther.size())).toImage();
    EXPECT_EQ(firstDifference(shown, pattern.copy(kFurther)), "");

    // A drag begun on the first window that reaches into the further one's part.
    QTest::mousePress(overlay->windowHandle(), Qt::LeftButton, {}, QPoint(250, 150));
    QTest::mouseMove(overlay->windowHandle(), QPoint(500, 400));
    const QImage banded = further->grab(QRect(QPoint(), kFurther.size())).toImage();
    // The band's right and bottom lines cross the part at 500 and 400; the rest is as before.
    EXPECT_NE(banded.copy(QRect(onFurther({500, 200}), QSize(1, 200))),
              pattern.copy(QRect(500, 200, 1, 200)));
    EXPECT_NE(banded.copy(QRect(onFurther({300, 400}), QSize(200, 1))),
              pattern.copy(QRect(300, 400, 200, 1)));
    EXPECT_EQ(firstDifference(banded.copy(QRect(onFurther({510, 410}), QSize(100, 50))),
                              pattern.copy(QRect(510, 410, 100, 50))),
              "");
    QTest::mouseRelease(overlay->windowHandle(), Qt::LeftButton, {}, QPoint(500, 400));
    EXPECT_TRUE(goneAsAWhole());
}

// Pressed on one window, the pointer's later events keep coming to that window (the
// implicit grab), in its coordinates, however far past its edge the pointer goes.
TEST_F(FrozenOutputTest, OneSelectionAcrossTheWindowsInThePicturesPixels) {
    struct Case {
        const char* name;
        bool pressedOnFurther;
        QPoint from, to;  // in the picture
    };
    const Case cases[] = {
        {"from the first window into the further one's part", false, {120, 90}, {650, 420}},
        {"from the further window back into the first one's", true, {640, 450}, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!overlay) SetUp();
        selections.clear();
        unloads = 0;
        QWindow* pressed = c.pressedOnFurther ? further->windowHandle() : overlay->windowHandle();
        const auto local = [&](QPoint picture) {
            return c.pressedOnFurther ? onFurther(picture) : picture;
        };
        QTest::mousePress(pressed, Qt::LeftButton, {}, local(c.from));
        QTest::mouseMove(pressed, local((c.from + c.to) / 2));
        QTest::mouseMove(pressed, local(c.to));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, local(c.to));
        EXPECT_TRUE(goneAsAWhole());
        ASSERT_EQ(selections.size(), 1u);
        EXPECT_EQ(firstDifference(selections.front(), pattern.copy(spanned(c.from, c.to))), "");
    }
}

TEST_F(FrozenOutputTest, EscapeOnTheFurtherWindowCancelsEveryWindow) {
    QTest::keyClick(further.data(), Qt::Key_Escape);
    EXPECT_TRUE(goneAsAWhole());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(selections.empty());
}

TEST_F(FrozenOutputTest, ClosingEitherWindowTakesBothAwayOnce) {
    for (const bool closeFurther : {false, true}) {
        SCOPED_TRACE(closeFurther ? "the further window closed" : "the first window closed");
        if (!overlay) SetUp();
        unloads = 0;
        if (closeFurther)
            further->close();
        else
            overlay->close();
        EXPECT_FALSE(further && further->isVisible());
        EXPECT_TRUE(goneAsAWhole());
        EXPECT_TRUE(further.isNull());
        EXPECT_EQ(cancels, 0);
    }
}

// Clicks queued behind the release on the further window (a double click, clicks on a
// busy machine) arrive while that release ends the frozen screen: they belong to it.
TEST_F(FrozenOutputTest, ClicksQueuedBehindAReleaseOnTheFurtherWindowAreHarmless) {
    QWidget* canvas = further->surface()->container();
    const auto post = [&](QEvent::Type type, QPoint picture, Qt::MouseButton button,
                          Qt::MouseButtons held) {
        const QPointF local = canvas->mapFrom(further.data(), QPointF(onFurther(picture)));
        QCoreApplication::postEvent(
            canvas, new QMouseEvent(type, local, QPointF(onFurther(picture)),
                                    canvas->mapToGlobal(local), button, held, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, {310, 210}, Qt::LeftButton, Qt::LeftButton);
    post(QEvent::MouseMove, {330, 225}, Qt::NoButton, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, {330, 225}, Qt::LeftButton, Qt::NoButton);
    for (int click = 0; click < 3; ++click) {
        post(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton, Qt::LeftButton);
        post(QEvent::MouseButtonRelease, {400, 300}, Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_TRUE(goneAsAWhole());
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(firstDifference(selections.front(), pattern.copy(310, 210, 20, 15)), "");
}
