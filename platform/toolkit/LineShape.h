#pragma once

#include <QPointer>
#include <QRect>
#include <vector>

namespace platform {

class PictureSurface;

// A line drawn over its surface in the surface's pixels; never part of its image. It may
// show on further surfaces too, at the same pixels of each.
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
    void setX1(float v) { change(m_x1, v); }
    void setY1(float v) { change(m_y1, v); }
    void setX2(float v) { change(m_x2, v); }
    void setY2(float v) { change(m_y2, v); }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { change(m_visible, visible); }
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style) { change(m_borderStyle, style); }

    // Draws the line over this surface as well, for as long as both exist.
    void drawAlsoOn(PictureSurface& surface);

    // The pixels of the surface the line covers; empty while it is hidden.
    QRect area() const;

private:
    // Only where the line was and where it is now is painted again, not the whole
    // surface: a band dragged over a screen-sized picture stays cheap.
    template <class Value>
    void change(Value& field, Value value) {
        const QRect before = area();
        field = value;
        changed(before);
    }
    void changed(const QRect& before);

    PictureSurface& m_surface;
    std::vector<QPointer<PictureSurface>> m_alsoOn;
    float m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    bool m_visible = true;
    int m_borderStyle = Solid;
};

}  // namespace platform
