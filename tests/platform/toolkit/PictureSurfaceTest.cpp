#include <gtest/gtest.h>

#include <QImage>

#include "platform/toolkit/PictureSurface.h"

using platform::PictureObject;
using platform::PictureSurface;

namespace {

PictureObject filled(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return PictureObject(image);
}

}  // namespace

TEST(PictureSurface, PersistentImageSharesThePicturesPixelsUntilDrawnOn) {
    PictureSurface surface;
    surface.setAutoSize(true);
    const PictureObject picture = filled(QSize(40, 30), Qt::blue);
    surface.setPicture(picture);
    EXPECT_EQ(surface.ScaleWidth(), 40);
    EXPECT_EQ(surface.ScaleHeight(), 30);
    EXPECT_EQ(surface.Image().image().constBits(), picture.image().constBits());

    // Drawing makes a picture of its own and leaves the original alone.
    surface.PaintPicture(filled(QSize(10, 10), Qt::red), 5, 5, 10, 10, 0, 0, 10, 10);
    const QImage drawn = surface.Image().image();
    EXPECT_NE(drawn.constBits(), picture.image().constBits());
    EXPECT_EQ(drawn.pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(drawn.pixel(15, 15), QColor(Qt::blue).rgb());
    EXPECT_EQ(picture.image().pixel(5, 5), QColor(Qt::blue).rgb());

    // Cls drops what was drawn; the picture stays as the backdrop.
    surface.Cls();
    EXPECT_EQ(surface.Image().image().pixel(5, 5), QColor(Qt::blue).rgb());
}

TEST(PictureSurface, PaintPictureCopiesARegionOneToOneIntoTheBackground) {
    PictureSurface surface;
    surface.setBackColor(Qt::white);
    surface.resize(20, 20);
    QImage source(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) source.setPixel(x, y, qRgb(x * 30, y * 30, 0));

    surface.PaintPicture(PictureObject(source), 0, 0, 4, 4, 2, 3, 4, 4);
    const QImage image = surface.Image().image();
    ASSERT_EQ(image.size(), QSize(20, 20));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, y), source.pixel(x + 2, y + 3)) << x << "," << y;
    EXPECT_EQ(image.pixel(10, 10), QColor(Qt::white).rgb());
    EXPECT_TRUE(surface.Picture().isEmpty());
    EXPECT_EQ(surface.Picture().Handle(), 0);
}
