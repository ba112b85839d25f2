#include <gtest/gtest.h>

#include <bit>

#include "capture/Capture.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/CaptureTestSupport.h"
#include "support/OwnXServer.h"
#include "support/RawScreenPixels.h"

using platform::GrabBackend;

// Screens whose channels are not 8 bits wide: every level of every channel on the screen,
// read raw from the server, must come out of the grab as the colour users see elsewhere.
namespace {

// 10-bit and wider channels go to the nearest 8-bit level.
int rounded(quint32 level, quint32 maximum) {
    return int((quint64(level) * 255 + maximum / 2) / maximum);
}

// 5- and 6-bit channels repeat their top bits below, as Qt and the X server do.
int replicated(quint32 level, quint32 maximum) {
    const int bits = std::bit_width(maximum);
    return int((level << (8 - bits)) | (level >> (2 * bits - 8)));
}

struct DeepScreen {
    const char* screen;
    int depth;
    int (*toEightBits)(quint32 level, quint32 maximum);
};

class DeepColourGrabTest : public testing::TestWithParam<GrabBackend> {};

TEST_P(DeepColourGrabTest, EveryLevelOfEveryChannelBecomesTheNearestEightBitColour) {
    const DeepScreen screens[] = {{"1024x768x30", 30, rounded}, {"1024x768x16", 16, replicated}};
    for (const DeepScreen& deep : screens) {
        SCOPED_TRACE(deep.screen);
        testing_support::OwnXServer server(QString::fromLatin1(deep.screen));
        ASSERT_FALSE(server.name().isEmpty());
        const QByteArray display = server.name().toLocal8Bit();
        testing_support::RawScreenPixels raw(display);
        ASSERT_EQ(raw.depth(), deep.depth);
        const quint32 masks[] = {raw.redMask(), raw.greenMask(), raw.blueMask()};

        // Rows 0-2: each level of red, green, blue alone; row 3: all three at once, at
        // levels that differ between the channels.
        const QSize size(1024, 4);
        const auto levelOf = [&](int channel, int x, int y) -> quint32 {
            const quint32 maximum = masks[channel] >> std::countr_zero(masks[channel]);
            if (y < 3) return y == channel ? quint32(x) % (maximum + 1) : 0;
            return quint32(x * (channel + 1) * 7 + channel) % (maximum + 1);
        };
        raw.put(size, [&](int x, int y) {
            quint32 pixel = 0;
            for (int channel = 0; channel < 3; ++channel)
                pixel |= levelOf(channel, x, y) << std::countr_zero(masks[channel]);
            return pixel;
        });
        const QList<quint32> onServer = raw.get(QRect(QPoint(0, 0), size));

        const auto grabber = platform::makeScreenGrabberForDisplay(display, GetParam());
        capture::Capture capture(*grabber);
        const QImage picture = capture
                                   .GrabWindowImage(grabber->GetDesktopWindow(), false, 0, 0,
                                                    size.width(), size.height())
                                   .image();
        ASSERT_EQ(picture.size(), size);

        int wrong = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const quint32 pixel = onServer[y * size.width() + x];
                int expected[3];
                for (int channel = 0; channel < 3; ++channel) {
                    const int shift = std::countr_zero(masks[channel]);
                    const quint32 maximum = masks[channel] >> shift;
                    ASSERT_EQ((pixel & masks[channel]) >> shift, levelOf(channel, x, y));
                    expected[channel] =
                        deep.toEightBits((pixel & masks[channel]) >> shift, maximum);
                }
                const QRgb seen = picture.pixel(x, y);
                if (seen != qRgb(expected[0], expected[1], expected[2]) && ++wrong <= 5) {
                    ADD_FAILURE() << "at " << x << "," << y << " raw 0x" << std::hex << pixel
                                  << " became 0x" << seen;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DeepColourGrabTest,
                         testing::Values(GrabBackend::X11Shm, GrabBackend::X11GetImage),
                         capture_testing::backendLabel);

}  // namespace
