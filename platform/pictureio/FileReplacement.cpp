#include "platform/pictureio/FileReplacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/OwnLinks.h"
#include "platform/core/PlatformError.h"

namespace platform {

namespace {

[[noreturn]] void fail(const QString& reason) { throw PlatformError(reason.toStdString()); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// What a newly created file gets: read and write for all, less the umask.
QFileDevice::Permissions newFilePermissions() {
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

// The mode the new file ends with: the old file's where it is the user's own, otherwise
// what a new file gets, so another user's mode (0666) never reaches the user's picture.
QFileDevice::Permissions finalPermissions(const QString& target) {
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 &&
        existing.st_uid == ::geteuid())
        return QFile::permissions(target);
    return newFilePermissions();
}

}  // namespace

void replaceFile(const QString& path, Durability durability,
                 const std::function<void(QFileDevice& file)>& write) {
    // Only a regular file is replaced: a rename over a device or a folder would remove it.
    const QString target = followOwnLinks(path);
    if (QFileInfo::exists(target) && !QFileInfo(target).isFile())
        fail(QStringLiteral("it is not a regular file"));

    // Made readable by the user alone; the final mode comes once the picture is whole.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    if (!file.open()) fail(file.errorString());
    try {
        write(file);
    } catch (const PlatformError&) {
        // The device's own reason (a full disk, say) says more than the writer's.
        if (file.error() != QFileDevice::NoError) fail(file.errorString());
        throw;
    }
    if (!file.flush()) fail(file.errorString());
    if (!file.setPermissions(finalPermissions(target))) fail(file.errorString());
    if (durability == Durability::WaitForDisk && ::fsync(file.handle()) != 0) fail(systemError());
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        fail(systemError());
    file.setAutoRemove(false);
}

}  // namespace platform
