#include "platform/toolkit/PictureSurface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/core/PlatformError.h"
#include "platform/core/Screen.h"
#include "platform/toolkit/LineShape.h"

namespace platform {

namespace {
int wholePixels(float value) { return static_cast<int>(std::nearbyint(value)); }

// The widget units that cover a rectangle of pixels.
QRect coveringWidgetUnits(const QRect& pixels, qreal ratio) {
    const QRectF exact(pixels);
    return QRectF(exact.topLeft() / ratio, exact.size() / ratio).toAlignedRect();
}
}  // namespace

class PictureSurface::Canvas : public QWidget {
public:
    explicit Canvas(PictureSurface& surface) : QWidget(&surface), m_surface(surface) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        m_surface.paintCanvas(painter, event->region());
    }
    void mousePressEvent(QMouseEvent* event) override { report(event, &PictureSurface::MouseDown); }
    void mouseMoveEvent(QMouseEvent* event) override { report(event, &PictureSurface::MouseMove); }
    void mouseReleaseEvent(QMouseEvent* event) override { report(event, &PictureSurface::MouseUp); }

private:
    static int buttonCode(Qt::MouseButtons buttons) {
        int code = 0;
        if (buttons & Qt::LeftButton) code |= LeftButton;
        if (buttons & Qt::RightButton) code |= RightButton;
        if (buttons & Qt::MiddleButton) code |= MiddleButton;
        return code;
    }
    static int shiftCode(Qt::KeyboardModifiers modifiers) {
        int code = 0;
        if (modifiers & Qt::ShiftModifier) code |= ShiftMask;
        if (modifiers & Qt::ControlModifier) code |= CtrlMask;
        if (modifiers & Qt::AltModifier) code |= AltMask;
        return code;
    }
    void report(QMouseEvent* event, void (PictureSurface::*signal)(int, int, float, float)) {
        // Press and release name the button that changed; a move names those held down.
        const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove
                                             ? event->buttons()
                                             : Qt::MouseButtons(event->button());
        // In the screen's pixels. Qt rounds the local position to whole widget units; the
        // position in the window keeps the fraction a pixel is of one when Qt scales
        // (events made by hand may carry the local one there instead).
        const qreal ratio = m_surface.picturePixelsPerUnit();
        const QPointF offset(mapTo(window(), QPoint()));
        QPointF local = event->position();
        const QPointF inWindow = event->scenePosition() - offset;
        if (std::abs(inWindow.x() - local.x()) < 1 && std::abs(inWindow.y() - local.y()) < 1)
            local = inWindow;
        // The painter puts the surface's first pixel on the screen pixel nearest its corner.
        const QPointF corner = offset * ratio;
        const QPointF at =
            local * ratio + corner - QPointF(std::round(corner.x()), std::round(corner.y()));
        (m_surface.*signal)(buttonCode(buttons), shiftCode(event->modifiers()),
                            static_cast<float>(at.x()), static_cast<float>(at.y()));
    }

    PictureSurface& m_surface;
};

PictureSurface::PictureSurface(QWidget* parent)
    : Control<QFrame>(parent), m_canvas(new Canvas(*this)) {
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    m_canvas->setGeometry(contentsRect());
}

PictureSurface::~PictureSurface() = default;

void PictureSurface::setBorder(bool on) {
    if (on) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Two pixels, also where Qt scales widget units up.
        setLineWidth(std::max(1, static_cast<int>(std::lround(2 / Screen::PixelsPerWidgetUnit()))));
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
    fitToPicture();
}

void PictureSurface::setBackColor(const QColor& color) {
    m_backColor = color;
    m_canvas->update();
}

void PictureSurface::setAutoSize(bool on) {
    m_autoSize = on;
    fitToPicture();
}

void PictureSurface::setPicture(const PictureObject& picture) {
    m_picture = overBackground(picture);
    m_drawing = QImage();
    fitToPicture();
    m_canvas->update();
}

namespace {

bool hasTransparentPixels(const QImage& image) {
    if (!image.hasAlphaChannel()) return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) != 255; }))
            return true;
    }
    return false;
}

}  // namespace

// Composed once, when it becomes the picture: what shows through is the background, and
// the view, a save, the clipboard and a print all get these same pixels.
PictureObject PictureSurface::overBackground(const PictureObject& picture) const {
    const QImage& image = picture.image();
    if (!hasTransparentPixels(image)) return picture;
    QImage composed(image.size(), QImage::Format_RGB32);
    composed.fill(m_backColor);
    QPainter painter(&composed);
    painter.drawImage(0, 0, image);
    painter.end();
    return PictureObject(composed);
}

void PictureSurface::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    m_canvas->setGeometry(contentsRect());
}

void PictureSurface::fitToPicture() {
    // No picture, no area: an empty surface would otherwise keep the old picture's size
    // as a blank box, and its scroll ranges with it.
    if (m_autoSize) {
        const int border = borderPixels();
        setPixelGeometry(QRect(pixelGeometry().topLeft(),
                               QSize(m_picture.width(), m_picture.height())
                                   .grownBy(QMargins(border, border, border, border))));
    }
    m_canvas->setGeometry(contentsRect());
}

int PictureSurface::borderPixels() const {
    return static_cast<int>(std::lround(frameWidth() * Screen::PixelsPerWidgetUnit()));
}

QSize PictureSurface::insidePixels() const {
    const int border = borderPixels();
    return pixelGeometry()
        .size()
        .shrunkBy(QMargins(border, border, border, border))
        .expandedTo(QSize(0, 0));
}

float PictureSurface::ScaleWidth() const { return static_cast<float>(insidePixels().width()); }
float PictureSurface::ScaleHeight() const { return static_cast<float>(insidePixels().height()); }

QImage PictureSurface::persistentImage() const {
    if (!m_drawing.isNull()) return m_drawing;
    const QSize inside = insidePixels();
    if (inside.isEmpty()) return QImage();
    const QImage& picture = m_picture.image();
    // While nothing was drawn and the picture covers the inside exactly, the persistent
    // image is the picture itself: the two share one set of pixels.
    if (picture.size() == inside && !picture.hasAlphaChannel()) return picture;
    QImage composed(inside, QImage::Format_RGB32);
    composed.fill(m_backColor);
    if (!picture.isNull()) {
        QPainter painter(&composed);
        painter.drawImage(0, 0, picture);
    }
    return composed;
}

PictureObject PictureSurface::Image() const { return PictureObject(persistentImage()); }

void PictureSurface::Cls() {
    m_drawing = QImage();
    m_canvas->update();
}

void PictureSurface::PaintPicture(const PictureObject& picture, float x1, float y1, float w1,
                                  float h1, float x2, float y2, float w2, float h2) {
    if (picture.isEmpty()) throw PlatformError("Invalid picture");
    if (w1 != w2 || h1 != h2) throw PlatformError("Only a one-to-one copy is offered");
    const QImage& image = picture.image();
    const QPoint target(wholePixels(x1), wholePixels(y1));
    const QRect source(wholePixels(x2), wholePixels(y2), wholePixels(w2), wholePixels(h2));
    // The usual crop: the region fills the whole untouched inside and lies in the picture,
    // so its rows become the persistent image in one sub-image copy.
    if (m_drawing.isNull() && target.isNull() && !source.isEmpty() &&
        source.size() == insidePixels() && image.rect().contains(source)) {
        m_drawing = image.copy(source);
        m_canvas->update();
        return;
    }
    if (m_drawing.isNull()) m_drawing = persistentImage();
    // An inside of no size has nothing to draw on.
    if (m_drawing.isNull()) return;
    if (m_drawing.format() == QImage::Format_Indexed8)
        m_drawing = m_drawing.convertToFormat(QImage::Format_RGB32);
    // Only what lies inside the picture is copied; the rest keeps the background.
    const QPoint shift = target - source.topLeft();
    const QRect placed =
        source.intersected(image.rect()).translated(shift).intersected(m_drawing.rect());
    if (placed.isEmpty()) return;
    QPainter painter(&m_drawing);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(placed.topLeft(), image, placed.translated(-shift));
    painter.end();
    m_canvas->update(coveringWidgetUnits(placed, picturePixelsPerUnit()));
}

void PictureSurface::setMousePointer(int pointer) {
    m_mousePointer = pointer;
    if (pointer == CrossPointer)
        m_canvas->setCursor(Qt::CrossCursor);
    else
        m_canvas->unsetCursor();
}

void PictureSurface::setPicturePixelsPerUnit(double pixels) {
    m_picturePixelsPerUnit = pixels;
    m_canvas->update();
}

double PictureSurface::picturePixelsPerUnit() const {
    return m_picturePixelsPerUnit > 0 ? m_picturePixelsPerUnit : m_canvas->devicePixelRatioF();
}

void PictureSurface::SetFocus() {
    if (!isVisible() || !isEnabled()) throw PlatformError("Invalid procedure call");
    setFocus(Qt::OtherFocusReason);
}

QWidget* PictureSurface::container() const { return m_canvas; }

void PictureSurface::addLine(LineShape* line) { m_lines.push_back(line); }

void PictureSurface::removeLine(LineShape* line) { std::erase(m_lines, line); }

void PictureSurface::linesChanged(const QRect& area) {
    if (!area.isEmpty()) m_canvas->update(coveringWidgetUnits(area, picturePixelsPerUnit()));
}

void PictureSurface::paintCanvas(QPainter& painter, const QRegion& exposedUnits) {
    // Drawn in pixels, so the picture shows one image pixel per screen pixel whatever
    // Qt's scale factor.
    const qreal ratio = picturePixelsPerUnit();
    painter.scale(1 / ratio, 1 / ratio);
    QRegion exposed;
    for (const QRect& units : exposedUnits) {
        const QRectF exact(units);
        exposed += QRectF(exact.topLeft() * ratio, exact.size() * ratio).toAlignedRect();
    }
    const QImage& shown = m_drawing.isNull() ? m_picture.image() : m_drawing;
    // Rectangle by rectangle: the band's four thin strips, not the box around them.
    for (const QRect& imageArea : exposed.intersected(shown.rect()))
        painter.drawImage(imageArea.topLeft(), shown, imageArea);
    // Only what the image leaves uncovered gets the background.
    for (const QRect& rect : exposed.subtracted(QRegion(shown.rect())))
        painter.fillRect(rect, m_backColor);

    // The gaps of a dotted line take the background colour, so the line shows on
    // pictures of any colour.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(m_backColor);
    for (const LineShape* line : m_lines) {
        if (!line->Visible()) continue;
        QPen pen(m_foreColor);
        pen.setStyle(line->borderStyle() == LineShape::Dotted ? Qt::DotLine : Qt::SolidLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(line->X1(), line->Y1()), QPointF(line->X2(), line->Y2()));
    }
}

}  // namespace platform
