#pragma once

#include <QImage>
#include <memory>

#include "platform/core/DesktopLayout.h"

namespace platform {

// A picture object: pixels that copies share (an implicitly shared QImage) and an
// optional palette, carried as an indexed image with its colour table. The empty
// picture has handle 0. A picture owns its pixels: they go when the last copy goes.
// A picture of the whole desktop also carries where each output lies in it, as the grab
// found them; a picture made from it (a region, a crop) does not.
class PictureObject {
public:
    PictureObject() = default;
    explicit PictureObject(QImage image) : m_image(std::move(image)) {}
    PictureObject(QImage image, DesktopLayout desktop)
        : m_image(std::move(image)),
          m_desktop(std::make_shared<const DesktopLayout>(std::move(desktop))) {}

    qint64 Handle() const { return m_image.isNull() ? 0 : m_image.cacheKey(); }
    bool isEmpty() const { return m_image.isNull(); }
    bool hasPalette() const { return !m_image.colorTable().isEmpty(); }
    QList<QRgb> palette() const { return m_image.colorTable(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage& image() const { return m_image; }
    // The desktop's layout for a whole-desktop picture; otherwise the picture alone, as one
    // output.
    DesktopLayout desktop() const {
        return m_desktop ? *m_desktop : DesktopLayout::singleOutput(m_image.size());
    }

private:
    QImage m_image;
    std::shared_ptr<const DesktopLayout> m_desktop;
};

}  // namespace platform
