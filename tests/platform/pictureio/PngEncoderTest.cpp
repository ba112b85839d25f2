/*
 * Encodes sample pictures with encodeFastPng and lets Qt's PNG reader decode them, so the encoder
 * is judged by a decoder that shares no code with these tests. One test compares pixels across
 * layouts and sizes, one limits the size of a flat picture, and one requires a null picture to
 * give an empty array.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/pictureio/PngEncoder.h"
#include "support/PicturePatterns.h"

using testing_support::variedPattern;

namespace {

struct PngCase {
    const char* name;
    QImage image;
};

TEST(PngEncoderTest, DecodesToTheSamePixelsInEveryLayout) {
    const PngCase cases[] = {
        {"screen", variedPattern({301, 77}, QImage::Format_RGB32, false)},
        // Tall enough to be deflated in bands side by side.
        {"tall screen", variedPattern({97, 700}, QImage::Format_RGB32, false)},
        {"one pixel", variedPattern({1, 1}, QImage::Format_RGB32, false)},
        {"translucent", variedPattern({45, 19}, QImage::Format_ARGB32, true)},
        {"premultiplied", variedPattern({45, 19}, QImage::Format_ARGB32_Premultiplied, true)},
        {"palette", variedPattern({33, 9}, QImage::Format_RGB32, false)
                        .convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)},
        {"16-bit", variedPattern({50, 20}, QImage::Format_RGB16, false)},
    };
    for (const PngCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QByteArray png = platform::encodeFastPng(testCase.image);
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "png"));
        // The reader may return another layout than the one encoded, and comparing two QImages
        // also compares their formats. Both sides are therefore brought to one 32-bit format, with
        // alpha kept where the source has it.
        const QImage::Format compared =
            testCase.image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        EXPECT_EQ(decoded.convertToFormat(compared), testCase.image.convertToFormat(compared));
    }
}

// A screen of one colour, the common case, shrinks to almost nothing.
TEST(PngEncoderTest, FlatScreenCompressesToAFewKilobytes) {
    QImage screen(1920, 1080, QImage::Format_RGB32);
    // Raw, this picture takes 1920 * 1080 * 4 = 8,294,400 bytes; the limit below is 65,536.
    screen.fill(qRgb(40, 60, 90));
    EXPECT_LT(platform::encodeFastPng(screen).size(), 64 * 1024);
}

TEST(PngEncoderTest, NullPictureGivesNothing) {
    EXPECT_TRUE(platform::encodeFastPng(QImage()).isEmpty());
}

}  // namespace
