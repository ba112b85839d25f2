#pragma once

namespace platform {

class PictureSurface;

// A line drawn over its surface in the surface's pixels; never part of its image.
class LineShape {
public:
    enum BorderStyle { Solid = 1, Dotted = 3 };

    explicit LineShape(PictureSurface& surface);
    ~LineShape();
    LineShape(const LineShape&) = delete;
    LineShape& operator=(const LineShape&) = delete;

    float X1() const { return m_x1; }
    float Y1() const { return m_y1; }
    float X2() const { return m_x2; }
    float Y2() const { return m_y2; }
    void setX1(float v) { m_x1 = v; changed(); }
    void setY1(float v) { m_y1 = v; changed(); }
    void setX2(float v) { m_x2 = v; changed(); }
    void setY2(float v) { m_y2 = v; changed(); }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; changed(); }
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style) { m_borderStyle = style; changed(); }

private:
    void changed();

    PictureSurface& m_surface;
    float m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    bool m_visible = true;
    int m_borderStyle = Solid;
};

}  // namespace platform
