#pragma once

#include <QWidget>
#include <optional>

#include "platform/core/PlatformError.h"
#include "platform/core/Twips.h"

namespace platform {

// The unit a control's Left, Top, Width and Height use: that of its container.
// Controls on a form measure in twips; inside a picture surface they measure in pixels.
enum class ContainerScale { Twips, Pixels };

template <class Widget>
class Control : public Widget {
public:
    using Widget::Widget;

    void setContainerScale(ContainerScale scale) { m_scale = scale; }
    ContainerScale containerScale() const { return m_scale; }

    float Left() const { return toUnitsX(pixelGeometry().x()); }
    float Top() const { return toUnitsY(pixelGeometry().y()); }
    float Width() const { return toUnitsX(pixelGeometry().width()); }
    float Height() const { return toUnitsY(pixelGeometry().height()); }
    void setLeft(float v) {
        QRect pixels = pixelGeometry();
        pixels.moveLeft(toPixelsX(v));
        setPixelGeometry(pixels);
    }
    void setTop(float v) {
        QRect pixels = pixelGeometry();
        pixels.moveTop(toPixelsY(v));
        setPixelGeometry(pixels);
    }
    void setWidth(float v) {
        QRect pixels = pixelGeometry();
        pixels.setWidth(checkedSize(toPixelsX(v)));
        setPixelGeometry(pixels);
    }
    void setHeight(float v) {
        QRect pixels = pixelGeometry();
        pixels.setHeight(checkedSize(toPixelsY(v)));
        setPixelGeometry(pixels);
    }
    bool Visible() const { return !this->isHidden(); }

    // The control's place in its container in pixels: exactly as last set, though Qt may
    // hold it in coarser widget units when it scales; what Qt itself changed since counts.
    QRect pixelGeometry() const {
        if (m_pixels && this->geometry() == m_placed) return *m_pixels;
        return widgetToPixels(this->geometry());
    }
    void setPixelGeometry(const QRect& pixels) {
        m_placed = pixelsToWidget(pixels);
        m_pixels = pixels;
        this->setGeometry(m_placed);
    }

private:
    static int checkedSize(int pixels) {
        if (pixels < 0) throw PlatformError("Invalid property value");
        return pixels;
    }
    float toUnitsX(int px) const {
        return m_scale == ContainerScale::Twips ? pixelsToTwipsX(px) : static_cast<float>(px);
    }
    float toUnitsY(int px) const {
        return m_scale == ContainerScale::Twips ? pixelsToTwipsY(px) : static_cast<float>(px);
    }
    int toPixelsX(float v) const {
        return m_scale == ContainerScale::Twips ? twipsToPixelsX(v)
                                                : static_cast<int>(std::nearbyint(v));
    }
    int toPixelsY(float v) const {
        return m_scale == ContainerScale::Twips ? twipsToPixelsY(v)
                                                : static_cast<int>(std::nearbyint(v));
    }

    ContainerScale m_scale = ContainerScale::Twips;
    std::optional<QRect> m_pixels;
    QRect m_placed;
};

// Places a plain widget on a form in twips.
inline void placeInTwips(QWidget& widget, float left, float top, float width, float height) {
    widget.setGeometry(twipsToWidgetX(left), twipsToWidgetY(top), twipsToWidgetX(width),
                       twipsToWidgetY(height));
}

}  // namespace platform
