#pragma once

#include <QWidget>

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

    float Left() const { return toUnitsX(this->x()); }
    float Top() const { return toUnitsY(this->y()); }
    float Width() const { return toUnitsX(this->width()); }
    float Height() const { return toUnitsY(this->height()); }
    void setLeft(float v) { this->move(toPixelsX(v), this->y()); }
    void setTop(float v) { this->move(this->x(), toPixelsY(v)); }
    void setWidth(float v) { this->resize(checkedSize(toPixelsX(v)), this->height()); }
    void setHeight(float v) { this->resize(this->width(), checkedSize(toPixelsY(v))); }
    bool Visible() const { return !this->isHidden(); }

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
};

// Places a plain widget on a form in twips.
inline void placeInTwips(QWidget& widget, float left, float top, float width, float height) {
    widget.setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                       twipsToPixelsY(height));
}

}  // namespace platform
