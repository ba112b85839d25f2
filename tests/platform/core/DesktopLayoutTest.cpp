#include <gtest/gtest.h>

#include <QImage>

#include "platform/core/DesktopLayout.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"

using capture_testing::firstDifference;
using platform::DesktopLayout;
using platform::OutputPlace;

namespace {

// Three outputs in a row at logical x = -40 (scale 2), 0 and 30 (both scale 1), 20 high,
// held in a picture at scale 2 whose pixels code their places; the two lower-scale outputs
// keep their own pixels, as a screen copy leaves them.
struct ThreeOutputs {
    ThreeOutputs() {
        picture = testing_support::knownPattern(QSize(160, 40), 3);
        const auto place = [&](QRect logical, double scale, QRect inPicture) {
            const QSize device = (QSizeF(logical.size()) * scale).toSize();
            return OutputPlace{.name = {},
                               .logical = logical,
                               .units = logical,
                               .inPicture = inPicture,
                               .ownPixels = scale < 2 ? platform::resampledByNearest(
                                                            picture.copy(inPicture), device)
                                                      : QImage(),
                               .devicePixels = device};
        };
        desktop = DesktopLayout(
            {place({-40, 0, 40, 20}, 2, {0, 0, 80, 40}), place({0, 0, 30, 20}, 1, {80, 0, 60, 40}),
             place({30, 0, 10, 20}, 1, {140, 0, 20, 40})},
            2);
    }
    QImage picture;
    DesktopLayout desktop;
};

}  // namespace

// Logical coordinates start at the box's corner, left of 0 here, and come back whole.
TEST(DesktopLayoutTest, LogicalPlacesAndPicturePixelsMapBothWays) {
    const ThreeOutputs three;
    EXPECT_EQ(three.desktop.toLogical(QRect(0, 0, 80, 40)), QRectF(-40, 0, 40, 20));
    EXPECT_EQ(three.desktop.toLogical(QRect(81, 3, 5, 7)), QRectF(0.5, 1.5, 2.5, 3.5));
    for (const QRect& region : {QRect(0, 0, 160, 40), QRect(81, 3, 5, 7), QRect(79, 0, 3, 1)})
        EXPECT_EQ(three.desktop.toPicture(three.desktop.toLogical(region)), region);
}

// Across outputs: the highest scale among those touched, whole pixels of the picture where
// that is the picture's, each lower output's pixels where only those are touched.
TEST(DesktopLayoutTest, ARegionAcrossOutputsTakesTheHighestScaleItTouches) {
    const ThreeOutputs three;
    struct Case {
        const char* name;
        QRect inPicture;
        QImage expected;
    };
    const QImage& picture = three.picture;
    const Case cases[] = {
        {"scale 2 and 1", QRect(60, 10, 40, 20), picture.copy(60, 10, 40, 20)},
        {"two outputs at 1", QRect(120, 10, 30, 20),
         platform::resampledByNearest(picture.copy(120, 10, 30, 20), QSize(15, 10))},
        {"one output at 1", QRect(84, 6, 10, 8),
         three.desktop.outputs()[1].ownPixels.copy(2, 3, 5, 4)},
        {"partly off the picture", QRect(150, 30, 40, 40),
         platform::resampledByNearest(picture.copy(150, 30, 10, 10), QSize(5, 5))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(firstDifference(three.desktop.cut(picture, c.inPicture), c.expected), "");
    }
    EXPECT_TRUE(three.desktop.cut(picture, QRect(200, 0, 10, 10)).isNull()) << "off the picture";
}

// Enlarged by 2 and reduced by 2, every pixel comes back; enlarged by 1.5, each pixel
// takes one or two columns and rows, in order.
TEST(DesktopLayoutTest, NearestResamplingReplicatesWholePixels) {
    const QImage source = testing_support::knownPattern(QSize(7, 5), 1);
    const QImage doubled = platform::resampledByNearest(source, QSize(14, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(doubled.pixel(x, y), source.pixel(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(firstDifference(platform::resampledByNearest(doubled, source.size()), source), "");
    const QImage enlarged = platform::resampledByNearest(source, QSize(10, 5));
    int column = 0;
    for (int x = 0; x < 10; ++x) {
        const int from = int((2 * x + 1) * 7 / 20);
        EXPECT_GE(from, column);
        EXPECT_EQ(enlarged.pixel(x, 0), source.pixel(from, 0));
        column = from;
    }
    EXPECT_EQ(firstDifference(platform::resampledByNearest(enlarged, source.size()), source), "");
}
