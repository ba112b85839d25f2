/*
 * Registers a line with its surfaces and tells them which pixels to repaint when it changes.
 */
#include "platform/toolkit/LineShape.h"

#include <QRectF>

#include "platform/toolkit/PictureSurface.h"

namespace platform {

LineShape::LineShape(PictureSurface& surface) : m_surface(surface) { m_surface.addLine(this); }
LineShape::~LineShape() {
    m_surface.removeLine(this);
    // These pointers turn null when their surface is destroyed; m_surface is a plain reference, so
    // that surface must outlive the line.
    for (PictureSurface* surface : m_alsoOn)
        if (surface) surface->removeLine(this);
}

void LineShape::drawAlsoOn(PictureSurface& surface) {
    surface.addLine(this);
    m_alsoOn.emplace_back(&surface);
    surface.linesChanged(area());
}

// A level line from (10, 5) to (4, 5) normalizes to 6 by 0 pixels, and the margin makes it 10 by 4
// at (2, 3).
QRect LineShape::area() const {
    if (!m_visible) return {};
    // A one-pixel pen on unrounded ends: two pixels of margin on every side cover both.
    return QRectF(QPointF(m_x1, m_y1), QPointF(m_x2, m_y2))
        .normalized()
        .toAlignedRect()
        .adjusted(-2, -2, 2, 2);
}

void LineShape::changed(const QRect& before) {
    const QRect now = area();
    m_surface.linesChanged(before);
    m_surface.linesChanged(now);
    for (PictureSurface* surface : m_alsoOn) {
        if (!surface) continue;
        surface->linesChanged(before);
        surface->linesChanged(now);
    }
}

}  // namespace platform
