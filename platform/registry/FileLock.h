#pragma once

#include <QString>

namespace platform {

// An exclusive lock across processes on a lock file (flock), held for this object's
// lifetime. The lock file is created when missing and never removed, so every process
// locks the same file.
class FileLock {
public:
    explicit FileLock(const QString& lockFilePath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0 when the lock is held, else the errno of the failing step.
    int error() const { return error_; }

private:
    int descriptor_ = -1;
    int error_ = 0;
};

}  // namespace platform
