#include <gtest/gtest.h>
#include <wayland-client-protocol.h>

#include <QPainter>
#include <vector>

#include "platform/core/PlatformError.h"
#include "platform/wayland/OutputComposition.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"

using capture_testing::firstDifference;
using platform::wayland::composeOutputs;
using platform::wayland::OutputFrame;

namespace {

// Every pixel's stored alpha byte is 0xff, which firstDifference leaves aside.
bool opaque(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// A frame over the memory of `buffer`, which the compositor would have written.
OutputFrame frameOf(const QImage& buffer, std::uint32_t format, QRect logical,
                    bool yInverted = false, int transform = WL_OUTPUT_TRANSFORM_NORMAL) {
    return {
        buffer.constBits(), format,    buffer.width(), buffer.height(), int(buffer.bytesPerLine()),
        yInverted,          transform, logical,        QString()};
}

}  // namespace

// One output at scale 1, its buffer in each way a compositor may write it: the picture is
// the screen as shown, opaque however the buffer's alpha bytes stand.
TEST(OutputCompositionTest, OneOutputComesOutAsShownWhateverTheBuffersLayout) {
    QImage shown =
        testing_support::noisePattern(QSize(67, 41)).convertToFormat(QImage::Format_RGB32);
    // Alpha bytes a compositor leaves in XRGB and ARGB buffers.
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) row[x] = (row[x] & 0xffffffu) | ((x * 7u) << 24);
    }
    struct Case {
        const char* name;
        std::uint32_t format;
        QImage buffer;
        bool yInverted;
        int transform;
    };
    const Case cases[] = {
        {"XRGB8888", WL_SHM_FORMAT_XRGB8888, shown, false, WL_OUTPUT_TRANSFORM_NORMAL},
        {"ARGB8888 rows bottom up", WL_SHM_FORMAT_ARGB8888, shown.mirrored(false, true), true,
         WL_OUTPUT_TRANSFORM_NORMAL},
        {"XBGR8888", WL_SHM_FORMAT_XBGR8888, shown.convertToFormat(QImage::Format_RGBX8888), false,
         WL_OUTPUT_TRANSFORM_NORMAL},
        {"ABGR8888 rows bottom up", WL_SHM_FORMAT_ABGR8888,
         shown.convertToFormat(QImage::Format_RGBX8888).mirrored(false, true), true,
         WL_OUTPUT_TRANSFORM_NORMAL},
        {"BGR888, three bytes a pixel", WL_SHM_FORMAT_BGR888,
         shown.convertToFormat(QImage::Format_RGB888), false, WL_OUTPUT_TRANSFORM_NORMAL},
        {"output turned upside down", WL_SHM_FORMAT_XRGB8888,
         shown.transformed(QTransform().rotate(180)), false, WL_OUTPUT_TRANSFORM_180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture =
            composeOutputs({frameOf(c.buffer, c.format, shown.rect(), c.yInverted, c.transform)})
                .image();
        EXPECT_EQ(firstDifference(picture, shown), "");
        EXPECT_TRUE(opaque(picture));
    }
}

// Outputs of different sizes side by side, one at a lower scale than the other: each at its
// logical place at the highest scale, black where no output is.
TEST(OutputCompositionTest, OutputsStandAtTheirLogicalPlacesAtTheHighestScale) {
    const QImage left =
        testing_support::noisePattern(QSize(40, 30)).convertToFormat(QImage::Format_RGB32);
    QImage right(10, 5, QImage::Format_RGB32);  // scale 1, 10 x 5 logical
    right.fill(QColor(200, 40, 90));
    const QImage picture =
        composeOutputs({frameOf(left, WL_SHM_FORMAT_XRGB8888, QRect(0, 0, 20, 15)),
                        frameOf(right, WL_SHM_FORMAT_XRGB8888, QRect(20, 0, 10, 5))})
            .image();

    QImage expected(60, 30, QImage::Format_RGB32);
    expected.fill(Qt::black);
    QPainter painter(&expected);
    painter.drawImage(0, 0, left);
    painter.fillRect(QRect(40, 0, 20, 10), QColor(200, 40, 90));
    painter.end();
    EXPECT_EQ(firstDifference(picture, expected), "");
    EXPECT_TRUE(opaque(picture));
}

// Frames whose memory this program cannot read as told, rather than reading past it.
TEST(OutputCompositionTest, RefusesFramesItCannotRead) {
    const QImage buffer(4, 4, QImage::Format_RGB32);
    OutputFrame unknownFormat = frameOf(buffer, WL_SHM_FORMAT_YUYV, buffer.rect());
    OutputFrame shortRows = frameOf(buffer, WL_SHM_FORMAT_XRGB8888, buffer.rect());
    shortRows.stride = 12;
    for (const OutputFrame& frame : {unknownFormat, shortRows})
        EXPECT_THROW(composeOutputs({frame}), platform::PlatformError);
}

// A desktop of mixed scales, each pixel of each output coded with its output and place: the
// highest-scale output stands 1:1; a lower one is enlarged by whole-pixel replication where
// the factor is whole, aligned, none shifted; a region on any one output is that output's
// own device pixels, and the place it is kept under repeats it.
TEST(OutputCompositionTest, MixedScalesKeepEveryOutputsOwnPixels) {
    struct Output {
        QSize mode;
        QRect logical;
    };
    struct Case {
        const char* name;
        std::vector<Output> outputs;
        double pictureScale;
    };
    const Case cases[] = {
        {"2 left of 1", {{{64, 40}, {0, 0, 32, 20}}, {{30, 20}, {32, 0, 30, 20}}}, 2.0},
        {"1 left of 2", {{{30, 20}, {0, 0, 30, 20}}, {{64, 40}, {30, 0, 32, 20}}}, 2.0},
        {"1 above 2", {{{30, 20}, {0, 0, 30, 20}}, {{64, 40}, {0, 20, 32, 20}}}, 2.0},
        {"1.5 beside 1", {{{60, 48}, {0, 0, 40, 32}}, {{30, 20}, {40, 0, 30, 20}}}, 1.5},
        {"1.25 beside 1", {{{50, 40}, {0, 0, 40, 32}}, {{30, 20}, {40, 0, 30, 20}}}, 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QImage> shown;
        for (std::size_t index = 0; index < c.outputs.size(); ++index)
            shown.push_back(testing_support::knownPattern(c.outputs[index].mode, int(index) + 1));
        std::vector<OutputFrame> frames;
        for (std::size_t index = 0; index < shown.size(); ++index)
            frames.push_back(
                frameOf(shown[index], WL_SHM_FORMAT_XRGB8888, c.outputs[index].logical));
        const platform::PictureObject picture = composeOutputs(frames);
        const platform::DesktopLayout desktop = picture.desktop();
        EXPECT_DOUBLE_EQ(desktop.pictureScale(), c.pictureScale);
        ASSERT_EQ(desktop.outputs().size(), shown.size());
        for (std::size_t index = 0; index < shown.size(); ++index) {
            SCOPED_TRACE(index);
            const platform::OutputPlace& output = desktop.outputs()[index];
            const QPoint corner = (QPointF(output.logical.topLeft()) * c.pictureScale).toPoint();
            EXPECT_EQ(output.inPicture.topLeft(), corner);
            const double factor = c.pictureScale / output.scale();
            if (factor == 1.0) {
                EXPECT_EQ(firstDifference(picture.image().copy(output.inPicture), shown[index]),
                          "");
            } else if (factor == 2.0) {
                EXPECT_EQ(firstDifference(picture.image().copy(output.inPicture),
                                          shown[index].scaled(shown[index].size() * 2)),
                          "");
            }
            // Regions on the output, at its corner, its far corner and inside, in the
            // output's device pixels.
            for (const QRect device :
                 {QRect(0, 0, 7, 5), QRect(3, 2, 11, 9),
                  QRect(QPoint(0, 0), output.devicePixels).adjusted(5, 4, 0, 0)}) {
                SCOPED_TRACE(device.x());
                const QRectF logical(
                    QPointF(output.logical.topLeft()) + QPointF(device.topLeft()) / output.scale(),
                    QSizeF(device.size()) / output.scale());
                const QImage region = desktop.cut(picture.image(), desktop.toPicture(logical));
                EXPECT_EQ(firstDifference(region, shown[index].copy(device)), "");
            }
        }
    }
}
