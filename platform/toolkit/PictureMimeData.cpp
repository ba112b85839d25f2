#include "platform/toolkit/PictureMimeData.h"

#include <QBuffer>
#include <QThreadPool>
#include <memory>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/BmpEncoder.h"

namespace platform {

namespace {

const QString kPng = QStringLiteral("image/png");
const QString kBmp = QStringLiteral("image/bmp");

QByteArray encodeBmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    try {
        writeBmp(image, buffer);
    } catch (const PlatformError&) {
        return {};
    }
    return bytes;
}

}  // namespace

PictureMimeData::PictureMimeData(QImage image, PngEncoder encodePng) : m_image(std::move(image)) {
    // The task owns its share of the picture and its result, so dropping the offer never
    // waits for the encoder. A failure stays on the worker: rethrown at a paste, inside
    // the event loop, it would end the program.
    auto encoding = std::make_shared<std::packaged_task<QByteArray()>>(
        [picture = m_image, encode = std::move(encodePng)]() -> QByteArray {
            try {
                return encode(picture);
            } catch (const std::exception&) {
                return {};
            }
        });
    m_png = encoding->get_future().share();
    QThreadPool::globalInstance()->start([encoding] { (*encoding)(); });
}

bool PictureMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == kPng || mimeType == kBmp;
}

QStringList PictureMimeData::formats() const { return {kPng, kBmp}; }

QVariant PictureMimeData::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType == kPng) {
        const QByteArray& png = m_png.get();
        return png.isEmpty() ? QVariant() : QVariant(png);
    }
    if (mimeType == kBmp) {
        if (m_bmp.isEmpty()) m_bmp = encodeBmp(m_image);
        return m_bmp;
    }
    return {};
}

}  // namespace platform
