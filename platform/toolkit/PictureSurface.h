#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <vector>

#include "platform/core/PictureObject.h"
#include "platform/toolkit/Control.h"

namespace platform {

class LineShape;

// A picture surface (picture box) whose inside measures in pixels, the screen's device
// pixels whatever Qt's scale factor. It shows its picture
// unscaled at the top-left, can size itself to that picture, and always keeps a persistent image
// (what Image returns) that shares the picture's pixels until something is drawn into it.
// Line shapes are drawn over it and never become part of that image. Children go into
// container(), which is the inside of the border, so they are clipped by it.
class PictureSurface : public Control<QFrame> {
    Q_OBJECT
public:
    enum Button { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    enum Shift { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };
    enum Pointer { DefaultPointer = 0, CrossPointer = 2 };

    explicit PictureSurface(QWidget* parent = nullptr);
    ~PictureSurface() override;

    // The toolkit's default border: a sunken frame two pixels wide.
    void setBorder(bool on);
    void setBackColor(const QColor& color);
    QColor BackColor() const { return m_backColor; }
    void setForeColor(const QColor& color) { m_foreColor = color; }
    QColor ForeColor() const { return m_foreColor; }
    void setAutoSize(bool on);

    const PictureObject& Picture() const { return m_picture; }
    void setPicture(const PictureObject& picture);

    // The persistent image as a picture, the size of the inside; the empty picture when
    // the inside has no width or no height.
    PictureObject Image() const;
    // Clears the persistent image to the background (the picture stays as its backdrop).
    void Cls();
    // Copies a rectangle of a picture 1:1 into the persistent image (both sizes equal).
    // Parts of the rectangle outside the picture keep the background.
    void PaintPicture(const PictureObject& picture, float x1, float y1, float w1, float h1,
                      float x2, float y2, float w2, float h2);

    int MousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);

    // Picture pixels per widget unit: by default the device's pixels per unit, so the
    // picture shows one pixel per device pixel. A window that shows its output's part of a
    // whole-desktop picture holding that output enlarged sets the picture's own (its mouse
    // events and lines then measure picture pixels too); 0 goes back to the default.
    void setPicturePixelsPerUnit(double pixels);
    double picturePixelsPerUnit() const;

    // Inside size in pixels.
    float ScaleWidth() const;
    float ScaleHeight() const;

    QWidget* container() const;
    void SetFocus();

    void addLine(LineShape* line);
    void removeLine(LineShape* line);
    // Paints again where a line was or is now.
    void linesChanged(const QRect& area);

signals:
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Canvas;
    friend class Canvas;

    void paintCanvas(QPainter& painter, const QRegion& exposedUnits);
    void fitToPicture();
    int borderPixels() const;
    QSize insidePixels() const;
    QImage persistentImage() const;
    PictureObject overBackground(const PictureObject& picture) const;

    Canvas* m_canvas;
    PictureObject m_picture;
    QImage m_drawing;  // drawn-on persistent image; null while it equals the picture
    QColor m_backColor{Qt::white};
    QColor m_foreColor{Qt::black};
    bool m_autoSize = false;
    int m_mousePointer = DefaultPointer;
    double m_picturePixelsPerUnit = 0;
    std::vector<LineShape*> m_lines;
};

}  // namespace platform
