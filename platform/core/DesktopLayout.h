#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

// The one home of the rules between a whole-desktop picture's pixels, the desktop's logical
// coordinates, each output's device pixels and Qt's widget units. A grab makes the layout
// once, from what its display system told it; everything after asks the layout.
namespace platform {

// One output (monitor) of a grabbed desktop.
struct OutputPlace {
    // Qt's name for the output (QScreen::name()), to find its screen; may be empty.
    QString name;
    // Its place in the desktop's logical coordinates.
    QRect logical;
    // Its place in Qt's widget units, which the program's windows on it measure in; empty
    // where the grab did not learn them (the picture is then in the device's pixels).
    QRect units;
    // Its part of the whole-desktop picture, in the picture's pixels.
    QRect inPicture;
    // Its own device pixels, as the output shows them, where the picture holds it enlarged
    // (an output of a lower scale than the highest); null where the picture holds it 1:1.
    QImage ownPixels;
    // Its size in device pixels.
    QSize devicePixels;

    // Device pixels per logical pixel: fractional where the desktop scales by 1.25 or 1.5.
    double scale() const;
    // Picture pixels per device pixel: 1 where the picture holds the output 1:1.
    double enlargement() const;
};

class DesktopLayout {
public:
    // A picture that is its one output, 1:1, logical and widget units alike.
    static DesktopLayout singleOutput(QSize picture);

    DesktopLayout() = default;
    // The outputs and the picture's pixels per logical pixel; the picture's (0, 0) is the
    // top-left corner of the box around the outputs' logical places.
    DesktopLayout(std::vector<OutputPlace> outputs, double pictureScale);

    const std::vector<OutputPlace>& outputs() const { return m_outputs; }
    bool isEmpty() const { return m_outputs.empty(); }
    double pictureScale() const { return m_pictureScale; }

    // A rectangle of the picture in logical coordinates, and back (rounded to whole picture
    // pixels, ends outward).
    QRectF toLogical(const QRect& inPicture) const;
    QRect toPicture(const QRectF& logical) const;

    // The pixels of a rectangle of the picture as the user saw them: on one output that
    // output's own device pixels, 1:1, at any scale; across outputs the picture's pixels at
    // the highest scale among the outputs it touches. The part outside the picture is cut
    // off; the null image where nothing is left.
    QImage cut(const QImage& picture, const QRect& inPicture) const;

    // Whether the picture holds every output's device pixels 1:1.
    bool holdsEveryOutputOneToOne() const;

    // Picture pixels per widget unit on the output, for a window that shows its part; the
    // device's pixels per unit there where the layout does not know Qt's units.
    static double picturePixelsPerUnit(const OutputPlace& output, double deviceRatio);

private:
    QRect box() const;

    std::vector<OutputPlace> m_outputs;
    double m_pictureScale = 1;
};

// A rectangle of a whole-desktop picture given in the program's pixels (Qt's units at the
// primary screen's ratio, `programWidth` of them across the desktop), as a window's grab
// takes it: the picture's pixels it covers, the picture at one scale throughout.
QImage cutAtProgramPixels(const QImage& picture, const QRect& programPixels, int programWidth);

// An image resized with every target pixel the source pixel under its centre: enlarged by a
// whole factor, each pixel becomes a factor x factor block, aligned to the pixel; reduced by
// a whole factor, such a block becomes its pixel again.
QImage resampledByNearest(const QImage& image, QSize target);

}  // namespace platform
