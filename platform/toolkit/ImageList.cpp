/*
 * Renders SVG files into icons and keeps them in the order they were added, which fixes their
 * indexes.
 */
#include "platform/toolkit/ImageList.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "platform/core/PlatformError.h"

namespace platform {

QIcon iconFromSvg(const QString& path, QSize size) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) throw PlatformError("Cannot read picture " + path.toStdString());
    QIcon icon;
    // For a size of 16 by 16 this draws 16 and 32 pixels square; the larger has pixel ratio 2, so
    // both count as 16 units.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

void ImageList::addSvg(const QString& path) {
    m_pictures.push_back(iconFromSvg(path, m_imageSize));
}

const QIcon& ImageList::picture(int index) const {
    // Index 1 is element 0; 0 and count() + 1 both raise.
    if (index < 1 || index > count()) throw PlatformError("Index out of bounds");
    return m_pictures[static_cast<size_t>(index - 1)];
}

}  // namespace platform
