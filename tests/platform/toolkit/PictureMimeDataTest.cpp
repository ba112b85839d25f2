#include <gtest/gtest.h>

#include <QThreadPool>
#include <new>

#include "platform/core/PlatformError.h"
#include "platform/toolkit/PictureMimeData.h"

using platform::PictureMimeData;

// A PNG encoding that fails on the worker (out of memory) is no exception at the paste,
// where it would end the program: PNG is then offered empty, BMP as ever.
TEST(PictureMimeDataTest, AFailedPngEncodingOffersNothingAndThrowsNowhere) {
    struct Case {
        const char* name;
        PictureMimeData::PngEncoder encode;
    };
    const Case cases[] = {
        {"out of memory", [](const QImage&) -> QByteArray { throw std::bad_alloc(); }},
        {"a failure of ours",
         [](const QImage&) -> QByteArray { throw platform::PlatformError("cannot encode"); }},
    };
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureMimeData offer(picture, c.encode);
        QThreadPool::globalInstance()->waitForDone();
        QByteArray png;
        EXPECT_NO_THROW(png = offer.data(QStringLiteral("image/png")));
        EXPECT_TRUE(png.isEmpty());
        const QImage bmp = QImage::fromData(offer.data(QStringLiteral("image/bmp")), "BMP");
        EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), picture);
    }
}
