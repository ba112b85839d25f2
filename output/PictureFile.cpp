/*
 * Writes a picture either to a named file or, for the name "-", to standard output. The name
 * decides the format for a file, while standard output gets PNG. Both paths share encode, which
 * writes to whatever device it is given and throws only the reason for a failure. The callers
 * catch that and pass it to fail, which adds the name, so the text that leaves here names the
 * target exactly once.
 */
#include "output/PictureFile.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>

#include "platform/core/PlatformError.h"
#include "platform/pictureio/BmpEncoder.h"
#include "platform/pictureio/FileReplacement.h"
#include "platform/pictureio/PngEncoder.h"

namespace output {

namespace {

class PictureFile {
    Q_DECLARE_TR_FUNCTIONS(PictureFile)

public:
    explicit PictureFile(QString name) : m_name(std::move(name)) {}

    void write(const platform::PictureObject& picture) {
        if (m_name == kStandardOutputName) return writeToStandardOutput(picture);
        // Taken from the target's name, since replaceFile hands encode a device written beside the
        // target, whose own name need not carry the ending.
        const QByteArray format = formatOf(m_name);
        try {
            platform::replaceFile(m_name, platform::Durability::LeaveToSystem,
                                  [&](QFileDevice& file) { encode(picture, format, file); });
        } catch (const platform::PlatformError& error) {
            fail(QString::fromStdString(error.what()));
        }
    }

private:
    // Case does not matter: "Shot.PNG" gives png and "a.JPEG" gives jpeg, while "a.gif" or a name
    // with no ending falls through to bmp.
    static QByteArray formatOf(const QString& name) {
        if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return "png";
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
            return "jpeg";
        return "bmp";
    }

    void writeToStandardOutput(const platform::PictureObject& picture) {
        // Set before the first call to fail, which puts m_name in its message; otherwise the user
        // would read "cannot write -".
        m_name = tr("standard output");
        if (isatty(STDOUT_FILENO)) fail(tr("it is a terminal; send it to a file or a pipe"));
        QFile output;
        // DontCloseHandle keeps the process's standard output open when this QFile is destroyed.
        if (!output.open(STDOUT_FILENO, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            fail(output.errorString());
        try {
            encode(picture, "png", output);
        } catch (const platform::PlatformError& error) {
            fail(QString::fromStdString(error.what()));
        }
        // QFile buffers what it is given, so a full disk or a broken pipe may show only here;
        // without the check such a loss would pass as success.
        if (!output.flush()) fail(output.errorString());
    }

    // Throws PlatformError with the reason alone.
    static void encode(const platform::PictureObject& picture, const QByteArray& format,
                       QFileDevice& file) {
        if (format == "bmp") {
            // The bitmap writer of Save As.
            try {
                platform::writeBmp(picture.image(), file);
                return;
            } catch (const platform::PlatformError& error) {
                // The device's own error tells more about the cause than the encoder's text, which
                // is used only when the device reports none.
                throw platform::PlatformError(file.error() != QFileDevice::NoError
                                                  ? file.errorString().toStdString()
                                                  : error.what());
            }
        }
        if (format == "png") {
            // The clipboard's writer: its bands deflate side by side, one per core, and a
            // photo-like screen comes out about a fifth larger than at zlib's usual level.
            const QByteArray png = platform::encodeFastPng(picture.image());
            if (png.isEmpty())
                throw platform::PlatformError("the picture cannot be encoded as PNG");
            // A short count and the -1 of a failed write both differ from the size, so either one
            // leads to the throw.
            if (file.write(png) == png.size()) return;
            throw platform::PlatformError(file.errorString().toStdString());
        }
        QImageWriter writer(&file, format);
        if (writer.write(picture.image())) return;
        // A write that failed on the device says why there; the writer's text covers the rest.
        throw platform::PlatformError(
            (file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString())
                .toStdString());
    }

    // Marked noreturn because callers rely on it to leave: after a failed open or terminal check,
    // no return follows the call.
    [[noreturn]] void fail(const QString& reason) const {
        throw platform::PlatformError(tr("cannot write %1: %2").arg(m_name, reason).toStdString());
    }

    QString m_name;
};

}  // namespace

void writePictureFile(const platform::PictureObject& picture, const QString& name) {
    PictureFile(name).write(picture);
}

}  // namespace output
