#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/PictureObject.h"
#include "platform/toolkit/Control.h"

class QWidget;

namespace platform {
class LineShape;
class PictureSurface;
}  // namespace platform

namespace capture {

// A line of the band: dotted, hidden until a press shows it.
std::unique_ptr<platform::LineShape> makeBandLine(platform::PictureSurface& surface);

// The hidden scratch surface a band copies its region into, in the system's window
// colours; containerScale is the unit its container measures in.
platform::PictureSurface* makeScratchSurface(QWidget* parent,
                                             platform::ContainerScale containerScale);

// Everything in which the band's two hosts (the crop tool on the main window, the
// rectangle overlay) differ.
struct RubberBandHost {
    // The four lines of the band, Line1 to Line4, drawn over the host surface.
    std::array<platform::LineShape*, 4> lines;
    // The hidden scratch surface that receives the copy.
    platform::PictureSurface& picRectangle;
    // Press and release do nothing unless it holds; no gate lets every one through.
    std::function<bool()> gate;
    // Set by a press to the host surface's cross pointer; none where it is the cross anyway.
    platform::PictureSurface* crossPointerOnPress = nullptr;
    // The scratch surface's container measures twips, so its size is scaled from pixels.
    bool scratchInTwips = false;
    // The picture the selected region is copied from.
    std::function<platform::PictureObject()> source;
    // The host's steps before the band is read, and what it does with the result.
    std::function<void()> beforeRelease;
    std::function<void()> afterRelease;
    // What a release does instead where the band spans no width or height (a click, a right
    // click, a straight line): nothing is selected, and no picture is made of it.
    std::function<void()> emptyRelease;
};

// The rubber band: a press anchors it, moves stretch it, a release turns it into a
// rectangle (left and top inclusive, right and bottom exclusive) and copies that region
// of the source into the scratch surface, whose Image is then the new picture.
class RubberBand {
public:
    explicit RubberBand(RubberBandHost host);

    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // Drives the band by the surface's mouse events.
    void attachTo(platform::PictureSurface& surface);

    bool Dragging = false;
    // While a release runs; it ends the host's selection, nothing else may meanwhile.
    bool releasing() const { return m_releasing; }
    std::int16_t StartX = 0;
    std::int16_t StartY = 0;
    // The region of the source the last release copied, in the source's pixels.
    QRect copiedRegion() const { return m_copiedRegion; }

private:
    bool spansNothing() const;
    void copyOut();

    bool m_releasing = false;
    QRect m_copiedRegion;

    RubberBandHost m_host;
};

}  // namespace capture
