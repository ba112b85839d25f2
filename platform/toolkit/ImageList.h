#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <vector>

namespace platform {

// Pictures for toolbar buttons, addressed by 1-based index and drawn at one size.
class ImageList {
public:
    explicit ImageList(QSize imageSize) : m_imageSize(imageSize) {}

    // Adds a picture drawn from an SVG file (a resource path works).
    void addSvg(const QString& path);
    int count() const { return static_cast<int>(m_pictures.size()); }
    // The picture at a 1-based index; raises PlatformError for an index not in the list.
    const QIcon& picture(int index) const;
    QSize imageSize() const { return m_imageSize; }

private:
    QSize m_imageSize;
    std::vector<QIcon> m_pictures;
};

// Renders an SVG file into an icon with crisp pixmaps at the given size and twice it.
QIcon iconFromSvg(const QString& path, QSize size);

}  // namespace platform
