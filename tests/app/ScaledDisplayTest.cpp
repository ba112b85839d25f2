#include <QPointer>
#include <optional>

#include "capture/Capture.h"
#include "capture/frmCaptureRectangle.h"
#include "platform/core/Screen.h"
#include "platform/grab/DesktopBackground.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/CaptureTestSupport.h"
#include "support/MainWindowFixture.h"
#include "support/PicturePatterns.h"
#include "support/ShownOverlay.h"
#include "support/TestEnvironment.h"
#include "support/XdoTool.h"

// Capture, view, overlay and crop in the screen's own pixels. ctest runs this on displays
// set up as users have them: Qt scaling by 2 (Xft.dpi 192, QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS) and DPIs whose twips per pixel are no whole number (100, 120,
// 150); MORROWICK_TEST_SCREEN_DPI names the pixels per inch the row expects.
namespace {

using capture_testing::firstDifference;
using testing_support::shownOverlay;
using testing_support::waitFor;
using testing_support::xdotool;

QStringList at(QPoint point) {
    return {"mousemove", QString::number(point.x()), QString::number(point.y())};
}

QStringList drag(QPoint from, QPoint to) {
    return at(from) + QStringList{"mousedown", "1"} + at((from + to) / 2) + at(to) +
           QStringList{"mouseup", "1"};
}

// Where the top-left corner of the picture stands on the screen, found by its pixels
// alone: a picture shown magnified or shifted by a fraction has no such place.
std::optional<QPoint> placeOf(const QImage& picture, const QImage& screen) {
    const QRect corner(0, 0, 4, 4);
    for (int y = 0; y + corner.height() <= screen.height(); ++y)
        for (int x = 0; x + corner.width() <= screen.width(); ++x)
            if (screen.pixel(x, y) == picture.pixel(0, 0) &&
                screen.copy(corner.translated(x, y)) == picture.copy(corner))
                return QPoint(x, y);
    return std::nullopt;
}

}  // namespace

class ScaledDisplayTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        rootSize = grabber->DesktopSize();
        pattern = testing_support::knownPattern(rootSize);
        ASSERT_TRUE(platform::setDesktopBackground(pattern));
    }

    QImage liveScreen() {
        capture::Capture capture(*grabber);
        return capture
            .GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0, rootSize.width(),
                             rootSize.height())
            .image()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The view's picture as the screen shows it: found one to one, then compared over
    // as much of the viewport as it fills.
    std::string viewOnScreen(const QImage& picture) {
        const QImage screen = liveScreen();
        const std::optional<QPoint> place = placeOf(picture, screen);
        if (!place) return "the picture is nowhere on the screen one to one";
        viewOrigin = *place;
        const QSize shown =
            QSize(int(window->Picture1->ScaleWidth()), int(window->Picture1->ScaleHeight()))
                .boundedTo(picture.size())
                .boundedTo(QSize(screen.width() - place->x(), screen.height() - place->y()));
        return firstDifference(screen.copy(QRect(*place, shown)), picture.copy(QRect({}, shown)));
    }

    QSize rootSize;
    QImage pattern;
    QPoint viewOrigin;
};

TEST_F(ScaledDisplayTest, CaptureViewOverlayAndCropAreInScreenPixels) {
    const double dpi = qEnvironmentVariable("MORROWICK_TEST_SCREEN_DPI", "96").toDouble();
    EXPECT_FLOAT_EQ(platform::Screen::TwipsPerPixelX(), float(1440 / dpi));
    EXPECT_FLOAT_EQ(platform::Screen::TwipsPerPixelY(), float(1440 / dpi));
    EXPECT_EQ(QSize(platform::Screen::PixelWidth(), platform::Screen::PixelHeight()), rootSize);

    // The whole screen, pixel for pixel, and the view showing it unscaled.
    window->mnuFullScreen->trigger();
    ASSERT_EQ(
        firstDifference(window->Picture2->Picture().image().convertToFormat(QImage::Format_RGB32),
                        pattern),
        "");
    // Another desktop behind, so the picture on the screen can only be the view's.
    ASSERT_TRUE(platform::setDesktopBackground(testing_support::knownPattern(rootSize, 7)));
    std::string view;
    EXPECT_TRUE(waitFor([&] { return (view = viewOnScreen(pattern)).empty(); })) << view;

    // A crop dragged on the view in screen pixels keeps exactly the pixels between.
    window->mnuCrop_Click();
    const QRect cropped(11, 7, 29, 23);
    ASSERT_TRUE(xdotool(
        drag(viewOrigin + cropped.topLeft(), viewOrigin + cropped.bottomRight() + QPoint(1, 1))));
    ASSERT_TRUE(waitFor([&] { return !window->cropTool().CropArmed; }));
    EXPECT_EQ(
        firstDifference(window->Picture2->Picture().image().convertToFormat(QImage::Format_RGB32),
                        pattern.copy(cropped)),
        "");
    EXPECT_TRUE(waitFor([&] { return (view = viewOnScreen(pattern.copy(cropped))).empty(); }))
        << view;

    // The frozen screen covers the screen one to one, and the band selects screen pixels.
    ASSERT_TRUE(platform::setDesktopBackground(pattern));
    window->mnuRectangle->trigger();
    QPointer<capture::frmCaptureRectangle> overlay;
    ASSERT_TRUE(waitFor([&] { return (overlay = shownOverlay()) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay));
    std::string frozen;
    EXPECT_TRUE(waitFor([&] { return (frozen = firstDifference(liveScreen(), pattern)).empty(); }))
        << frozen;
    const QRect selected(101, 53, 131, 107);
    ASSERT_TRUE(xdotool(drag(selected.topLeft(), selected.bottomRight() + QPoint(1, 1))));
    ASSERT_TRUE(waitFor([&] { return overlay.isNull() && window->isVisible(); }));
    EXPECT_EQ(
        firstDifference(window->Picture2->Picture().image().convertToFormat(QImage::Format_RGB32),
                        pattern.copy(selected)),
        "");
}
