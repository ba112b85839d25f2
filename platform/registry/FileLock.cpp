#include "platform/registry/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace platform {

FileLock::FileLock(const QString& lockFilePath) {
    descriptor_ =
        ::open(QFile::encodeName(lockFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        error_ = errno;
        return;
    }
    int result = 0;
    do {
        result = ::flock(descriptor_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) error_ = errno;
}

FileLock::~FileLock() {
    // Closing the file releases the lock.
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace platform
