#pragma once

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>

namespace platform {

// A picture on the clipboard, offered as PNG and BMP. Nothing is encoded until another
// program asks for a type; each encoding is then made once and kept.
class PictureMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit PictureMimeData(QImage image);

    const QImage& picture() const { return m_image; }
    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QImage m_image;
    mutable QByteArray m_png;
    mutable QByteArray m_bmp;
};

}  // namespace platform
