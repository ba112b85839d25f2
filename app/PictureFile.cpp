#include "app/PictureFile.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

#include "platform/core/PlatformError.h"

namespace app {

namespace {

// Qt turns a quality q into zlib level (100 - q) * 9 / 91: 75 gives level 2, the level
// scrot writes at, which costs little time and keeps screen pictures small.
constexpr int kPngQuality = 75;

class PictureFile {
    Q_DECLARE_TR_FUNCTIONS(PictureFile)

public:
    explicit PictureFile(QString name) : m_name(std::move(name)) {}

    void write(const platform::PictureObject& picture) {
        if (m_name == kStandardOutputName) return writeToStandardOutput(picture);
        const QByteArray format = formatOf(m_name);
        if (format.isEmpty()) fail(tr("unknown file type"));
        QSaveFile file(m_name);
        if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
        encode(picture, format, file);
        if (!file.commit()) fail(file.errorString());
    }

    static QByteArray formatOf(const QString& name) {
        if (name == kStandardOutputName || name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            return "png";
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
            return "jpeg";
        return {};
    }

private:
    void writeToStandardOutput(const platform::PictureObject& picture) {
        m_name = tr("standard output");
        if (isatty(STDOUT_FILENO)) fail(tr("it is a terminal; send it to a file or a pipe"));
        QFile output;
        if (!output.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            fail(output.errorString());
        encode(picture, "png", output);
        if (!output.flush()) fail(output.errorString());
    }

    void encode(const platform::PictureObject& picture, const QByteArray& format,
                QFileDevice& file) {
        QImageWriter writer(&file, format);
        if (format == "png") writer.setQuality(kPngQuality);
        if (writer.write(picture.image())) return;
        // A write that failed on the device says why there; the writer's text covers the rest.
        fail(file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString());
    }

    [[noreturn]] void fail(const QString& reason) const {
        throw platform::PlatformError(tr("cannot write %1: %2").arg(m_name, reason).toStdString());
    }

    QString m_name;
};

}  // namespace

bool isPictureFileName(const QString& name) { return !PictureFile::formatOf(name).isEmpty(); }

void writePictureFile(const platform::PictureObject& picture, const QString& name) {
    PictureFile(name).write(picture);
}

}  // namespace app
