#include "capture/RubberBand.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/EventPump.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/Rounding.h"
#include "platform/core/Screen.h"
#include "platform/toolkit/LineShape.h"
#include "platform/toolkit/PictureSurface.h"

namespace capture {

using platform::LineShape;
using platform::runEachStep;
using platform::skipOnFailure;

namespace {

// The anchor is 16 bits; a press beyond that range (on a very large virtual screen)
// anchors at the nearest end of it instead of failing.
std::int16_t clampedAnchor(float value) {
    constexpr double low = std::numeric_limits<std::int16_t>::min();
    constexpr double high = std::numeric_limits<std::int16_t>::max();
    return platform::toInteger(std::clamp(static_cast<double>(value), low, high));
}

void setEnds(LineShape& line, float x1, float y1, float x2, float y2) {
    line.setX1(x1);
    line.setX2(x2);
    line.setY1(y1);
    line.setY2(y2);
}

// A running comparison over four coordinates: the bound starts at the first and takes
// each later one that beats it, comparing the unrounded candidate with the rounded bound.
// A read that fails is skipped; a bound whose first read fails keeps its value.
template <class Beats>
void runningBound(std::int32_t& bound, const std::array<std::function<float()>, 4>& reads,
                  Beats beats) {
    skipOnFailure([&] { bound = platform::toLong(reads[0]()); });
    for (std::size_t i = 1; i < reads.size(); ++i)
        skipOnFailure([&] {
            const float candidate = reads[i]();
            if (beats(candidate, static_cast<float>(bound))) bound = platform::toLong(candidate);
        });
}

}  // namespace

std::unique_ptr<LineShape> makeBandLine(platform::PictureSurface& surface) {
    auto line = std::make_unique<LineShape>(surface);
    line->setVisible(false);
    line->setBorderStyle(LineShape::Dotted);
    return line;
}

platform::PictureSurface* makeScratchSurface(QWidget* parent,
                                             platform::ContainerScale containerScale) {
    const QPalette system = QApplication::palette();
    auto* scratch = new platform::PictureSurface(parent);
    scratch->setContainerScale(containerScale);
    scratch->setBackColor(system.color(QPalette::Base));
    scratch->setForeColor(system.color(QPalette::Text));
    scratch->setVisible(false);
    return scratch;
}

RubberBand::RubberBand(RubberBandHost host) : m_host(std::move(host)) {}

void RubberBand::attachTo(platform::PictureSurface& surface) {
    using platform::PictureSurface;
    QObject::connect(
        &surface, &PictureSurface::MouseDown, &surface,
        [this](int button, int shift, float x, float y) { MouseDown(button, shift, x, y); });
    QObject::connect(
        &surface, &PictureSurface::MouseMove, &surface,
        [this](int button, int shift, float x, float y) { MouseMove(button, shift, x, y); });
    QObject::connect(
        &surface, &PictureSurface::MouseUp, &surface,
        [this](int button, int shift, float x, float y) { MouseUp(button, shift, x, y); });
}

void RubberBand::MouseDown(int button, int, float x, float y) {
    if (m_releasing) return;
    if (m_host.gate && !m_host.gate()) return;
    Dragging = button == platform::PictureSurface::LeftButton;
    if (m_host.crossPointerOnPress)
        m_host.crossPointerOnPress->setMousePointer(platform::PictureSurface::CrossPointer);
    // The band collapses onto the unrounded press point.
    for (LineShape* line : m_host.lines) setEnds(*line, x, y, x, y);
    for (LineShape* line : m_host.lines) line->setVisible(true);
    StartX = clampedAnchor(x);
    StartY = clampedAnchor(y);
}

void RubberBand::MouseMove(int, int, float x, float y) {
    if (!Dragging) return;
    const auto ax = static_cast<float>(StartX);
    const auto ay = static_cast<float>(StartY);
    auto& [line1, line2, line3, line4] = m_host.lines;
    setEnds(*line1, ax, ay, x, ay);
    setEnds(*line2, ax, ay, ax, y);
    setEnds(*line3, x, ay, x, y);
    setEnds(*line4, ax, y, x, y);
}

void RubberBand::MouseUp(int, int, float, float) {
    // Clicks that arrive while a release pumps events (a double click, clicks queued on a
    // busy machine) belong to that release: handled, they would end the host's selection a
    // second time, under the first, and the frozen screen would be gone when it went on.
    if (m_releasing) return;
    if (m_host.gate && !m_host.gate()) return;
    m_releasing = true;
    if (m_host.beforeRelease) skipOnFailure(m_host.beforeRelease);
    if (spansNothing()) {
        Dragging = false;
        if (m_host.emptyRelease) skipOnFailure(m_host.emptyRelease);
    } else {
        copyOut();
        if (m_host.afterRelease) skipOnFailure(m_host.afterRelease);
    }
    // The host's unload, if any, deletes the band only once control is back in the loop.
    m_releasing = false;
}

// Decided on the spans as the copy sizes its picture from them, to whole pixels: a
// pointer that moved less than half a pixel (fractional positions on Wayland and from
// touchpads) selects nothing, rather than an empty picture in place of the earlier one.
bool RubberBand::spansNothing() const {
    const LineShape& line1 = *m_host.lines[0];
    const LineShape& line2 = *m_host.lines[1];
    const auto wholePixels = [](float span) { return std::nearbyint(std::abs(span)); };
    return wholePixels(line1.X2() - line1.X1()) == 0 || wholePixels(line2.Y2() - line2.Y1()) == 0;
}

// The rectangle is what the band shows; the release position is not used. Every step
// that fails is skipped and the next one runs, so the release always reaches its end.
void RubberBand::copyOut() {
    const LineShape& line1 = *m_host.lines[0];
    const LineShape& line2 = *m_host.lines[1];
    const std::array<std::function<float()>, 4> xs{
        [&] { return line1.X1(); }, [&] { return line1.X2(); }, [&] { return line2.X1(); },
        [&] { return line2.X2(); }};
    const std::array<std::function<float()>, 4> ys{
        [&] { return line1.Y1(); }, [&] { return line1.Y2(); }, [&] { return line2.Y1(); },
        [&] { return line2.Y2(); }};
    const auto less = [](float candidate, float bound) { return candidate < bound; };
    const auto greater = [](float candidate, float bound) { return candidate > bound; };
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    runningBound(left, xs, less);
    runningBound(top, ys, less);
    runningBound(right, xs, greater);
    runningBound(bottom, ys, greater);

    auto& scratch = m_host.picRectangle;
    runEachStep(
        // Never ask for a copy of no width or height.
        [&] {
            if (left == right) right = platform::toLong(static_cast<double>(right) + 1);
        },
        [&] {
            if (top == bottom) bottom = platform::toLong(static_cast<double>(bottom) + 1);
        },
        [&] { scratch.setPicture({}); }, [&] { scratch.Cls(); }, [] { platform::DoEvents(); },
        // Sized from the band's spans, not from the rectangle: a click stays 0 x 0.
        [&] {
            float width = std::abs(line1.X2() - line1.X1());
            if (m_host.scratchInTwips) width *= platform::Screen::TwipsPerPixelX();
            scratch.setWidth(width);
        },
        [&] {
            float height = std::abs(line2.Y2() - line2.Y1());
            if (m_host.scratchInTwips) height *= platform::Screen::TwipsPerPixelY();
            scratch.setHeight(height);
        },
        [&] {
            m_copiedRegion = QRect(int(left), int(top), int(right - left), int(bottom - top));
            const auto width = static_cast<float>(right - left);
            const auto height = static_cast<float>(bottom - top);
            scratch.PaintPicture(m_host.source(), 0, 0, width, height, static_cast<float>(left),
                                 static_cast<float>(top), width, height);
        },
        [] { platform::DoEvents(); }, [&] { Dragging = false; });
}

}  // namespace capture
