#include "platform/toolkit/LineShape.h"

#include "platform/toolkit/PictureSurface.h"

namespace platform {

LineShape::LineShape(PictureSurface& surface) : m_surface(surface) { m_surface.addLine(this); }
LineShape::~LineShape() { m_surface.removeLine(this); }
void LineShape::changed() { m_surface.linesChanged(); }

}  // namespace platform
