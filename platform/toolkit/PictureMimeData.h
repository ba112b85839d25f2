#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <functional>
#include <future>

#include "platform/pictureio/PngEncoder.h"

namespace platform {

// A picture on the clipboard, offered as PNG and BMP. The PNG, slow to make, is encoded
// on a worker thread from the moment the picture is offered, so a paste while the user
// switches programs finds it ready; the BMP, as fast as a copy, is made on the first
// request. Each encoding is made once and kept; one that fails (out of memory) offers
// nothing for its type, and the program goes on.
class PictureMimeData : public QMimeData {
    Q_OBJECT
public:
    using PngEncoder = std::function<QByteArray(const QImage&)>;
    explicit PictureMimeData(QImage image, PngEncoder encodePng = encodeFastPng);

    const QImage& picture() const { return m_image; }
    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QImage m_image;
    std::shared_future<QByteArray> m_png;
    mutable QByteArray m_bmp;
};

}  // namespace platform
