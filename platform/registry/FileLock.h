#pragma once

#include <QString>
#include <chrono>

namespace platform {

// An exclusive lock across processes on a lock file (flock), held for this object's
// lifetime. The lock file is created when missing and never removed, so every process
// locks the same file; a symbolic link at its name is never followed, so nothing is
// created or opened where the link points. A busy lock is waited for in the kernel, so
// waiting writers are served as soon as it is free, but only until the deadline (a stopped
// or hung holder makes the lock fail instead of blocking forever) and only until a
// termination signal comes, which the window thread must answer at once.
class FileLock {
public:
    FileLock(const QString& lockFilePath, std::chrono::steady_clock::time_point deadline);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0 when the lock is held, EWOULDBLOCK when the deadline passed, EINTR when a
    // termination signal ended the wait, else the errno of the failing step.
    int error() const { return m_error; }

private:
    int m_descriptor = -1;
    int m_error = 0;
};

}  // namespace platform
