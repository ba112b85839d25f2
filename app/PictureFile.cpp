#include "app/PictureFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/PlatformError.h"
#include "platform/toolkit/BmpEncoder.h"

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
        // Only a regular file is replaced: a rename over a device or a folder would
        // remove it.
        const QFileInfo existing(m_name);
        const QString target = existing.isSymLink() && existing.exists()
                                   ? existing.canonicalFilePath()
                                   : existing.absoluteFilePath();
        if (QFileInfo::exists(target) && !QFileInfo(target).isFile())
            fail(tr("it is not a regular file"));

        // The picture goes into a new file beside the target and is renamed over it once
        // complete, so a reader never sees half a picture and a failure leaves the old
        // file. Unlike QSaveFile this does not wait for the disk: a screenshot in a
        // script need not outlive a power cut, and the wait would cost more than the grab.
        QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
        if (!file.open()) fail(file.errorString());
        if (!file.setPermissions(QFileInfo::exists(target) ? QFile::permissions(target)
                                                           : newFilePermissions()))
            fail(file.errorString());
        encode(picture, format, file);
        if (!file.flush()) fail(file.errorString());
        if (std::rename(QFile::encodeName(file.fileName()).constData(),
                        QFile::encodeName(target).constData()) != 0)
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        file.setAutoRemove(false);
    }

private:
    static QByteArray formatOf(const QString& name) {
        if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return "png";
        if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive))
            return "jpeg";
        return "bmp";
    }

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
        if (format == "bmp") {
            // The bitmap writer of Save As.
            try {
                platform::writeBmp(picture.image(), file);
                return;
            } catch (const platform::PlatformError& error) {
                fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QString::fromStdString(error.what()));
            }
        }
        QImageWriter writer(&file, format);
        if (format == "png") writer.setQuality(kPngQuality);
        if (writer.write(picture.image())) return;
        // A write that failed on the device says why there; the writer's text covers the rest.
        fail(file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString());
    }

    // What a newly created file gets: read and write for all, less the umask.
    static QFileDevice::Permissions newFilePermissions() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QFileDevice::Permissions permissions;
        const auto allow = [&](mode_t bit, QFileDevice::Permissions granted) {
            if (!(mask & bit)) permissions |= granted;
        };
        allow(S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        allow(S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser);
        allow(S_IRGRP, QFileDevice::ReadGroup);
        allow(S_IWGRP, QFileDevice::WriteGroup);
        allow(S_IROTH, QFileDevice::ReadOther);
        allow(S_IWOTH, QFileDevice::WriteOther);
        return permissions;
    }

    [[noreturn]] void fail(const QString& reason) const {
        throw platform::PlatformError(tr("cannot write %1: %2").arg(m_name, reason).toStdString());
    }

    QString m_name;
};

}  // namespace

void writePictureFile(const platform::PictureObject& picture, const QString& name) {
    PictureFile(name).write(picture);
}

}  // namespace app
