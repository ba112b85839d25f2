/*
 * Opens the file once and does the type, owner and size checks and the reading through that one
 * descriptor, so a name switched in between changes nothing. The name is looked up a second time
 * only for the removal, which comes last: a file that is refused or does not decode throws before
 * it. Both descriptors close on their own, also when refuse() throws.
 */
#include "platform/grab/PortalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/core/PlatformError.h"

namespace platform {

namespace {

// Closes the descriptor when it goes.
class Descriptor {
public:
    // Takes over fd; the -1 of a failed open may be held too and is not closed.
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void refuse(const QString& path, const char* why) {
    throw PlatformError("the screenshot portal's file " + path.toStdString() + " " + why);
}

// Gives at most size bytes: a file that grew is cut there, one that shrank gives a shorter array.
QByteArray readAll(int fd, std::int64_t size, const QString& path) {
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(fd, data.data() + done, size_t(data.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) refuse(path, "cannot be read");
        if (got == 0) break;  // shortened meanwhile: what is there is all there is
        done += got;
    }
    data.truncate(done);
    return data;
}

}  // namespace

QImage takePortalFile(const QString& path, std::int64_t maxBytes) {
    const QByteArray name = QFile::encodeName(path);
    // Without following a link, and without waiting on a pipe or a device.
    const Descriptor file(
        ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) refuse(path, errno == ELOOP ? "is a symbolic link" : "cannot be opened");
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0) refuse(path, "cannot be read");
    if (!S_ISREG(opened.st_mode)) refuse(path, "is not a regular file");
    if (opened.st_uid != ::geteuid()) refuse(path, "belongs to another user");
    // Checked before readAll allocates that many bytes; exactly maxBytes still passes.
    if (opened.st_size > maxBytes) refuse(path, "is too large");

    QImage picture = QImage::fromData(readAll(file.get(), opened.st_size, path), "PNG");
    if (picture.isNull()) refuse(path, "is not a PNG picture");

    // The folder is held open, so the name checked is the name removed.
    const QFileInfo info(path);
    const Descriptor folder(::open(QFile::encodeName(info.absolutePath()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const QByteArray base = QFile::encodeName(info.fileName());
    // Removal is best effort: when the folder does not open, or device and inode differ from those
    // read, the file stays and the picture is still returned.
    struct stat named {};
    if (folder.get() >= 0 &&
        ::fstatat(folder.get(), base.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlinkat(folder.get(), base.constData(), 0);
    return picture;
}

}  // namespace platform
