/*
 * Checks when a grab keeps pixel indices with their palette and when it yields plain colours. The
 * first suite paints a known indexed tile on a real 8-bit display and grabs part of it through
 * both X11 backends. The second puts a fake grabber behind the same Capture call, so palette kinds
 * can be varied without such a display. The last test calls MakePictureObject directly for short,
 * absent and unused palettes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "capture/Capture.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/DesktopBackground.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"

using platform::GrabBackend;
using testing_support::distinctColours;
using testing_support::indexedTile;
using testing_support::tileIndex;

namespace {

class PaletteGrabTest : public testing::TestWithParam<GrabBackend> {};

TEST_P(PaletteGrabTest, CarriesTheInstalledPaletteAndThePixelIndices) {
    const QByteArray display = qgetenv("MORROWICK_TEST_DISPLAY_8BIT");
    // An unset variable and an empty one both read as empty here, and either skips the test
    // instead of failing it.
    if (display.isEmpty()) GTEST_SKIP() << "MORROWICK_TEST_DISPLAY_8BIT names no 8-bit display";
    const auto grabber = platform::makeScreenGrabberForDisplay(display, GetParam());
    const QImage tile = indexedTile(QSize(97, 89));
    // The background is what the grab reads back, so it has to be on the screen before
    // GrabWindowImage runs.
    ASSERT_TRUE(platform::setDesktopBackgroundForDisplay(display, tile));
    capture::Capture capture(*grabber);

    // The offset is not zero and the size exceeds the 97 by 89 tile, so the grab has to honour its
    // origin and crosses several tile edges.
    const QRect part(13, 7, 300, 200);
    const platform::PictureObject picture = capture.GrabWindowImage(
        grabber->GetDesktopWindow(), false, part.x(), part.y(), part.width(), part.height());

    ASSERT_EQ(picture.image().format(), QImage::Format_Indexed8);
    ASSERT_EQ(picture.image().size(), part.size());
    EXPECT_EQ(picture.palette(), tile.colorTable());
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            // The tile repeats from the screen's corner, not from the grabbed part's: picture
            // column 0 is tile column 13, and column 84 is screen column 97, which is tile column
            // 0 again.
            const int expected =
                tile.pixelIndex((part.x() + x) % tile.width(), (part.y() + y) % tile.height());
            ASSERT_EQ(picture.image().pixelIndex(x, y), expected) << "at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PaletteGrabTest,
                         testing::Values(GrabBackend::X11Shm, GrabBackend::X11GetImage),
                         capture_testing::backendLabel);

// A display of any palette kind, with pixel index i showing colour i of its colormap.
class FakePaletteGrabber : public platform::ScreenGrabber {
public:
    explicit FakePaletteGrabber(platform::DeviceCaps caps) : m_caps(caps) {}

    platform::WindowHandle GetDesktopWindow() override { return 1; }
    platform::DeviceCaps GetDeviceCaps(platform::WindowHandle) override { return m_caps; }
    QList<QRgb> GetSystemPaletteEntries(platform::WindowHandle, int first, int count) override {
        // Hands out no more entries than the palette has, even if more are asked for: with 16
        // entries, a request for 256 from 0 gets 16.
        return distinctColours().mid(first, std::min(count, m_caps.sizePalette));
    }
    QImage BitBlt(platform::WindowHandle, bool, int, int, int width, int height) override {
        QImage image(width, height, QImage::Format_Indexed8);
        for (int y = 0; y < height; ++y) {
            uchar* row = image.scanLine(y);
            // The remainder keeps each index inside the palette: with 16 entries, tile index 19 is
            // stored as 3. The test below repeats this sum to find the expected colour.
            for (int x = 0; x < width; ++x) row[x] = uchar(tileIndex(x, y) % m_caps.sizePalette);
        }
        return image;
    }
    void Sync() override {}
    QString BackendName() const override { return QStringLiteral("fake-palette"); }

private:
    platform::DeviceCaps m_caps;
};

struct PaletteCase {
    platform::DeviceCaps caps;
    bool carriesPalette;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PaletteCase; without it, failures would show the parameter as raw bytes.
void PrintTo(const PaletteCase& palette, std::ostream* out) {
    *out << "RC_PALETTE " << palette.caps.rcPalette << ", " << palette.caps.sizePalette
         << " entries";
}

class PaletteGrabCasesTest : public testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteGrabCasesTest, OnlyAWritable256EntryPaletteIsCarriedYetColoursAlwaysShow) {
    FakePaletteGrabber grabber(GetParam().caps);
    const platform::PictureObject picture =
        capture::Capture(grabber).GrabWindowImage(1, false, 0, 0, 40, 30);

    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.hasPalette(), GetParam().carriesPalette);
    // Without a carried palette the picture must not stay indexed, yet the loop below still
    // demands the same colours, so they have to be resolved during the grab.
    EXPECT_EQ(picture.image().format() == QImage::Format_Indexed8, GetParam().carriesPalette);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(picture.image().pixel(x, y),
                      distinctColours()[tileIndex(x, y) % GetParam().caps.sizePalette]);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteGrabCasesTest,
                         testing::Values(PaletteCase{{true, 256}, true},
                                         PaletteCase{{true, 16}, false},
                                         PaletteCase{{false, 256}, false}));

TEST(PaletteGrabPictureObjectTest, GivesAnIndexedBitmapItsPaletteAndAnEmptyBitmapTheEmptyPicture) {
    QImage indices(4, 2, QImage::Format_Indexed8);
    indices.fill(3);
    // Two colours are given while each pixel has index 3: the palette is filled up to 256 entries,
    // and the index past the given ones shows black.
    const platform::PictureObject picture =
        capture::MakePictureObject(indices, {qRgb(1, 2, 3), qRgb(4, 5, 6)});
    ASSERT_EQ(picture.palette().size(), 256);
    EXPECT_EQ(picture.palette()[1], qRgb(4, 5, 6));
    EXPECT_EQ(picture.image().pixel(0, 0), qRgb(0, 0, 0));

    QImage direct(4, 2, QImage::Format_RGB32);
    direct.fill(Qt::red);
    EXPECT_FALSE(capture::MakePictureObject(direct, {}).hasPalette());
    // Colours alone do not make a picture: a null image stays empty even with a palette.
    EXPECT_TRUE(capture::MakePictureObject(QImage(), {qRgb(1, 2, 3)}).isEmpty());
}

}  // namespace
