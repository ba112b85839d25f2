#pragma once

#include <QImage>

namespace platform {

// A picture object: pixels that copies share (an implicitly shared QImage) and an
// optional palette, carried as an indexed image with its colour table. The empty
// picture has handle 0. A picture owns its pixels: they go when the last copy goes.
class PictureObject {
public:
    PictureObject() = default;
    explicit PictureObject(QImage image) : m_image(std::move(image)) {}

    qint64 Handle() const { return m_image.isNull() ? 0 : m_image.cacheKey(); }
    bool isEmpty() const { return m_image.isNull(); }
    bool hasPalette() const { return !m_image.colorTable().isEmpty(); }
    QList<QRgb> palette() const { return m_image.colorTable(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

}  // namespace platform
