/*
 * Checks a picture surface at two levels: the pixels and handles it returns, and what the widget
 * or the screen really shows. Test pictures have one colour or a known pattern, so the expected
 * value of a pixel is known in advance. The last test polls screen grabs until they match, because
 * a window is painted some time after the call that changes it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>

#include "platform/grab/ScreenGrabber.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/PicturePatterns.h"
#include "support/TestEnvironment.h"

using platform::LineShape;
using platform::PictureObject;
using platform::PictureSurface;

namespace {

PictureObject filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return PictureObject(image);
}

}  // namespace

TEST(PictureSurfaceTest, PersistentImageSharesThePicturesPixelsUntilDrawnOn) {
    PictureSurface surface;
    surface.setAutoSize(true);
    const PictureObject picture = filled(QSize(40, 30), Qt::blue);
    surface.setPicture(picture);
    EXPECT_EQ(surface.ScaleWidth(), 40);
    EXPECT_EQ(surface.ScaleHeight(), 30);
    // Equal pointers mean one shared buffer; equal pixels alone would also be true of a copy.
    EXPECT_EQ(surface.Image().image().constBits(), picture.image().constBits());

    // Drawing makes a picture of its own and leaves the original alone.
    surface.PaintPicture(filled(QSize(10, 10), Qt::red), 5, 5, 10, 10, 0, 0, 10, 10);
    const QImage drawn = surface.Image().image();
    EXPECT_NE(drawn.constBits(), picture.image().constBits());
    // The red square covers 5 to 14 on both axes, so (5, 5) is its first pixel and (15, 15) lies
    // just beyond its far corner.
    EXPECT_EQ(drawn.pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(drawn.pixel(15, 15), QColor(Qt::blue).rgb());
    EXPECT_EQ(picture.image().pixel(5, 5), QColor(Qt::blue).rgb());

    // Cls drops what was drawn; the picture stays as the backdrop.
    surface.Cls();
    EXPECT_EQ(surface.Image().image().pixel(5, 5), QColor(Qt::blue).rgb());
}

// Transparent pixels show the background, in the view and in the picture every command
// takes from it, never what was shown before.
TEST(PictureSurfaceTest, TransparentPixelsAreComposedOverTheBackgroundOnce) {
    PictureSurface surface;
    surface.setAutoSize(true);
    surface.setBackColor(Qt::white);
    surface.setPicture(filled(QSize(40, 30), Qt::red));
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));

    // Columns 0 to 19 stay clear and 20 to 39 become opaque blue, so x 5 and x 25 sample one half
    // each.
    QImage halfClear(40, 30, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x) halfClear.setPixel(x, y, qRgba(0, 0, 255, 255));
    // The red picture is still set at this point: red at (5, 5) afterwards would mean that old
    // pixels show through the clear half.
    surface.setPicture(PictureObject(halfClear));

    const QImage picture = surface.Picture().image();
    EXPECT_FALSE(picture.hasAlphaChannel());
    EXPECT_EQ(picture.pixel(5, 5), QColor(Qt::white).rgb());
    EXPECT_EQ(picture.pixel(25, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(surface.Image().image().pixel(5, 5), QColor(Qt::white).rgb());
    const QImage shown = surface.container()->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), QColor(Qt::white).rgb());

    // An opaque picture is shared as it is.
    const PictureObject opaque = filled(QSize(40, 30), Qt::green);
    surface.setPicture(opaque);
    EXPECT_EQ(surface.Picture().Handle(), opaque.Handle());
}

TEST(PictureSurfaceTest, PaintPictureCopiesARegionOneToOneIntoTheBackground) {
    PictureSurface surface;
    surface.setBackColor(Qt::white);
    surface.resize(20, 20);
    const QImage source = testing_support::knownPattern(QSize(8, 8));

    // Target origin (0, 0) and source origin (2, 3) have the same 4 by 4 size, so nothing is
    // scaled: target pixel (1, 2) is source pixel (3, 5). Unequal offsets also reveal swapped
    // axes.
    surface.PaintPicture(PictureObject(source), 0, 0, 4, 4, 2, 3, 4, 4);
    const QImage image = surface.Image().image();
    ASSERT_EQ(image.size(), QSize(20, 20));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, y), source.pixel(x + 2, y + 3)) << x << "," << y;
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::white).rgb());
    // Painting goes into the image only. No picture was set, so Picture stays empty with handle 0.
    EXPECT_TRUE(surface.Picture().isEmpty());
    EXPECT_EQ(surface.Picture().Handle(), 0);
}

// A line repaints only where it was and where it is: the screen must still lose every
// pixel of it where it went, and show it whole where it came, ends between pixels too.
TEST(PictureSurfaceTest, TheScreenFollowsALineThatMovesAndHides) {
    const QSize size(240, 160);
    PictureSurface surface;
    surface.resize(size);
    surface.setPicture(filled(size, Qt::white));
    surface.setForeColor(Qt::black);
    LineShape line(surface);
    // The coordinates are set one by one, so a move passes through three in-between lines before
    // the last setter completes it.
    const auto place = [&line](QPointF from, QPointF to) {
        line.setX1(float(from.x()));
        line.setY1(float(from.y()));
        line.setX2(float(to.x()));
        line.setY2(float(to.y()));
    };
    place({20, 30}, {200, 30});
    surface.move(0, 0);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    const std::unique_ptr<platform::ScreenGrabber> grabber = platform::makeScreenGrabber();
    const auto onScreen = [&] {
        grabber->Sync();
        // The position is looked up for every grab, since a window manager may put the window
        // elsewhere than the place asked for.
        const QPoint at = surface.container()->mapToGlobal(QPoint(0, 0));
        return grabber
            ->BitBlt(grabber->GetDesktopWindow(), false, at.x(), at.y(), size.width(),
                     size.height())
            .convertToFormat(QImage::Format_RGB32);
    };
    // Dark means a grey value below 128, so faint pixels at a smoothed edge of the black line do
    // not count.
    const auto darkPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
        return count;
    };
    const auto dark = [](const QImage& image, int x, int y) {
        return qGray(image.pixel(x, y)) < 128;
    };
    // An end between pixels can be spread over neighbouring rows, so five rows are searched: for y
    // 120, rows 118 to 122. Callers keep y at least two rows inside the image.
    const auto darkNear = [&dark](const QImage& image, int x, int y) {
        for (int around = y - 2; around <= y + 2; ++around)
            if (dark(image, x, around)) return true;
        return false;
    };

    // The line must have been on screen first, or finding row 30 clear later would not prove that
    // it was erased. Column 110 is its middle.
    ASSERT_TRUE(testing_support::waitFor([&] { return dark(onScreen(), 110, 30); }));
    // Moved down and tilted, its ends between pixels: nothing stays on row 30.
    place({10.5, 120.5}, {229.5, 100.5});
    // Kept outside the lambda so that the failure message counts the pixels of the last grab.
    QImage shown;
    EXPECT_TRUE(testing_support::waitFor([&] {
        shown = onScreen();
        for (int x = 0; x < size.width(); ++x)
            if (dark(shown, x, 30)) return false;
        return darkNear(shown, 11, 120) && darkNear(shown, 229, 100);
    })) << "dark pixels left: "
        << darkPixels(shown);
    // With the line hidden, a single dark pixel anywhere in the grab fails the check, so leftovers
    // from both places are caught.
    line.setVisible(false);
    EXPECT_TRUE(testing_support::waitFor([&] { return darkPixels(shown = onScreen()) == 0; }))
        << "dark pixels left: " << darkPixels(shown);
}
