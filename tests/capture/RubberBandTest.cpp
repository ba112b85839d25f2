/*
 * Drives a rubber-band selection directly with press, move and release calls, without real pointer
 * events, and checks what lands on the scratch surface. A host gives the band a source picture,
 * four lines, a gate and callbacks that count full and empty releases. The press fixes a rounded
 * anchor, the move stretches the lines from it, and the release either copies the enclosed pixels
 * to the scratch or counts as an empty selection.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "capture/RubberBand.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/PicturePatterns.h"

using capture::RubberBand;
using platform::PictureObject;
using platform::PictureSurface;
using testing_support::knownPattern;

namespace {

constexpr int kLeft = PictureSurface::LeftButton;
constexpr int kRight = PictureSurface::RightButton;

// A host surface showing the pattern, its four lines and a scratch surface that
// measures pixels (the overlay's case) unless told otherwise.
struct BandHost {
    explicit BandHost(bool scratchInTwips = false, bool armed = true) : armed(armed) {
        surface.setAutoSize(true);
        surface.setPicture(PictureObject(knownPattern(QSize(64, 48), 1)));
        // White marks the parts no source pixel covers. The pattern pixels checked against it have
        // a blue value of 40, so the two can't be confused.
        scratch.setBackColor(Qt::white);
        if (!scratchInTwips) scratch.setContainerScale(platform::ContainerScale::Pixels);
        for (auto& line : lines) line = capture::makeBandLine(surface);
        // The callbacks capture this, so a host has to stay where it was built. The gate reads the
        // member, not the constructor's parameter of the same name, which is gone by the time the
        // band asks.
        band = std::make_unique<RubberBand>(capture::RubberBandHost{
            .lines = {lines[0].get(), lines[1].get(), lines[2].get(), lines[3].get()},
            .picRectangle = scratch,
            .gate = [this] { return this->armed; },
            .crossPointerOnPress = nullptr,
            .scratchInTwips = scratchInTwips,
            .source = [this] { return surface.Picture(); },
            .beforeRelease = {},
            .afterRelease = [this] { ++releases; },
            .emptyRelease = [this] { ++emptyReleases; },
        });
    }

    // The scratch's image is returned whether or not the release copied anything, so a caller has
    // to look at the counters to know if it means something.
    QImage drag(float x0, float y0, float x1, float y1, int button = kLeft) {
        band->MouseDown(button, 0, x0, y0);
        band->MouseMove(button, 0, x1, y1);
        band->MouseUp(button, 0, x1, y1);
        return scratch.Image().image();
    }

    // The band takes raw pointers to the lines and works on both surfaces, so it is declared after
    // them and destroyed before them.
    PictureSurface surface;
    PictureSurface scratch;
    std::array<std::unique_ptr<platform::LineShape>, 4> lines;
    std::unique_ptr<RubberBand> band;
    bool armed;
    int releases = 0;
    int emptyReleases = 0;
};

struct DragCase {
    const char* name;
    float x0, y0, x1, y1;
    int button;
    QRect expected;  // empty: nothing selected, no picture made
};

}  // namespace

TEST(RubberBandTest, ReleaseCopiesTheRectangleTheBandShows) {
    // In the halves case the press at 10.5, 11.5 anchors at 10, 12. The spans to 20.5 and 15.5 are
    // then 10.5 and 3.5, which round to even as 10 and 4.
    const DragCase cases[] = {
        {"down and right", 10, 10, 20, 15, kLeft, QRect(10, 10, 10, 5)},
        {"up and left", 20, 15, 10, 10, kLeft, QRect(10, 10, 10, 5)},
        {"halves round to even", 10.5, 11.5, 20.5, 15.5, kLeft, QRect(10, 12, 10, 4)},
        {"click", 30, 20, 30, 20, kLeft, QRect()},
        {"horizontal only", 10, 10, 40, 10, kLeft, QRect()},
        {"vertical only", 10, 10, 10, 40, kLeft, QRect()},
        // Fractional pointer positions: spans below half a pixel, and half a pixel, which
        // rounds to even as the picture's size does.
        {"less than half a pixel across", 10.2f, 10, 10.4f, 20, kLeft, QRect()},
        {"less than half a pixel down", 10, 10.2f, 20, 9.7f, kLeft, QRect()},
        {"half a pixel across", 10, 10, 10.5f, 20, kLeft, QRect()},
        {"more than half a pixel across", 10, 10, 10.6f, 20, kLeft, QRect(10, 10, 1, 10)},
        {"right button never stretches", 10, 10, 20, 15, kRight, QRect()},
        {"whole picture", 0, 0, 64, 48, kLeft, QRect(0, 0, 64, 48)},
    };
    const QImage source = knownPattern(QSize(64, 48), 1);
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case starts both counters at zero and leaves no earlier picture on
        // the scratch.
        BandHost host;
        const QImage result = host.drag(c.x0, c.y0, c.x1, c.y1, c.button);
        EXPECT_FALSE(host.band->Dragging);
        // A release that selects nothing still has to be reported, once, even after a press of the
        // right button.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(host.releases, 0);
            EXPECT_EQ(host.emptyReleases, 1);
            continue;
        }
        EXPECT_EQ(host.releases, 1);
        EXPECT_EQ(host.emptyReleases, 0);
        ASSERT_EQ(result.size(), c.expected.size());
        // QImage's comparison also looks at the pixel format, so the result is converted first.
        EXPECT_TRUE(result.convertToFormat(QImage::Format_RGB32) == source.copy(c.expected));
    }
}

TEST(RubberBandTest, PressAnchorsHalfToEvenAndCollapsesTheBandOnTheExactPoint) {
    BandHost host;
    host.band->MouseDown(kLeft, 0, 2.5f, 3.5f);
    EXPECT_EQ(host.band->StartX, 2);
    EXPECT_EQ(host.band->StartY, 4);
    EXPECT_TRUE(host.band->Dragging);
    // The anchor is rounded, but the collapsed lines stay on the unrounded 2.5, 3.5 until the
    // pointer moves.
    for (const auto& line : host.lines) {
        EXPECT_TRUE(line->Visible());
        EXPECT_EQ(line->X1(), 2.5f);
        EXPECT_EQ(line->Y2(), 3.5f);
    }
    // The first move stretches from the rounded anchor: Line1 top, Line2 left, Line3
    // right, Line4 bottom for a drag down and to the right.
    host.band->MouseMove(kLeft, 0, 9, 7);
    const auto ends = [](const platform::LineShape& l) {
        return std::array<float, 4>{l.X1(), l.Y1(), l.X2(), l.Y2()};
    };
    EXPECT_EQ(ends(*host.lines[0]), (std::array<float, 4>{2, 4, 9, 4}));
    EXPECT_EQ(ends(*host.lines[1]), (std::array<float, 4>{2, 4, 2, 7}));
    EXPECT_EQ(ends(*host.lines[2]), (std::array<float, 4>{9, 4, 9, 7}));
    EXPECT_EQ(ends(*host.lines[3]), (std::array<float, 4>{2, 7, 9, 7}));

    // A press beyond the 16-bit range anchors at its end.
    host.band->MouseDown(kRight, 0, 40000.0f, -40000.0f);
    EXPECT_EQ(host.band->StartX, 32767);
    EXPECT_EQ(host.band->StartY, -32768);
    // The left drag above was never released, so this also shows that a press of another button
    // ends it.
    EXPECT_FALSE(host.band->Dragging);
}

TEST(RubberBandTest, PartsOutsideThePictureTakeTheScratchBackground) {
    BandHost host;
    const QImage result = host.drag(-4, -2, 6, 3);
    // The band starts at -4, -2, so result pixel (x, y) is source pixel (x - 4, y - 2). Pixel (3,
    // 4) falls on column -1 and stays white, (4, 2) is the source's origin, and (9, 4) is source
    // pixel (5, 2).
    ASSERT_EQ(result.size(), QSize(10, 5));
    EXPECT_EQ(result.pixel(0, 0), QColor(Qt::white).rgb());
    EXPECT_EQ(result.pixel(3, 4), QColor(Qt::white).rgb());
    EXPECT_EQ(result.pixel(4, 2), qRgb(0, 1, 40));
    EXPECT_EQ(result.pixel(9, 4), qRgb(5, 3, 40));

    // Wholly outside: a blank of the band's size.
    const QImage outside = host.drag(100, 100, 110, 105);
    ASSERT_EQ(outside.size(), QSize(10, 5));
    EXPECT_EQ(outside.pixel(5, 2), QColor(Qt::white).rgb());
}

TEST(RubberBandTest, ScratchOnATwipsFormIsSizedInTwipsAndHoldsThePixels) {
    BandHost host(/*scratchInTwips=*/true);
    const QImage result = host.drag(10, 10, 20, 15);
    // The image is counted in pixels whatever the container's scale; the scale shows in the
    // surface's own width and height.
    EXPECT_EQ(result.size(), QSize(10, 5));
    // 15 twips a pixel at 96 pixels per inch.
    EXPECT_FLOAT_EQ(host.scratch.Width(), 150);
    EXPECT_FLOAT_EQ(host.scratch.Height(), 75);
}

TEST(RubberBandTest, ClosedGateIgnoresPressAndRelease) {
    BandHost host(false, /*armed=*/false);
    host.drag(10, 10, 20, 15);
    EXPECT_EQ(host.releases, 0);
    EXPECT_FALSE(host.band->Dragging);
    // The lines have to start hidden as well as stay hidden, since nothing in this test hides
    // them.
    for (const auto& line : host.lines) EXPECT_FALSE(line->Visible());
}
