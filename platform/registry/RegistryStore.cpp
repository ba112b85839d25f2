#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/registry/FileLock.h"
#include "platform/registry/Registry.h"

namespace platform {

namespace {

constexpr auto FolderName = "kelderwyn-software";
constexpr auto FileName = "registry.reg";

enum class Outcome { Missing, Parsed, Unparseable, Failed };

struct Contents {
    Outcome outcome = Outcome::Missing;
    int error = 0;
    std::string bytes;
    std::optional<RegistryFile> file;
};

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

LSTATUS resultFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

Contents load(const QString& path) {
    Contents contents;
    const int descriptor = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        contents.error = errno;
        contents.outcome =
            (errno == ENOENT || errno == ENOTDIR) ? Outcome::Missing : Outcome::Failed;
        return contents;
    }
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            contents.error = errno;
            contents.outcome = Outcome::Failed;
            ::close(descriptor);
            return contents;
        }
        if (count == 0) break;
        contents.bytes.append(buffer, std::size_t(count));
    }
    ::close(descriptor);
    if (contents.bytes.empty()) {
        contents.outcome = Outcome::Missing;
        return contents;
    }
    contents.file = RegistryFile::parse(contents.bytes);
    contents.outcome = contents.file ? Outcome::Parsed : Outcome::Unparseable;
    return contents;
}

int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        bytes.remove_prefix(std::size_t(count));
    }
    return 0;
}

// Writes a file that did not exist before, through to the disk. Returns an errno or 0.
int writeNewFile(const QString& path, std::string_view bytes, int extraFlags) {
    const int descriptor =
        ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0666);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, bytes);
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    return error;
}

void syncFolder(const QString& folder) {
    const int descriptor =
        ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    // Some file systems cannot sync a folder; the rename has happened all the same, so
    // that is no reason to report the write as failed.
    ::fsync(descriptor);
    ::close(descriptor);
}

// Copies the unreadable file under a name of its own, never over an earlier copy.
int keepAside(const QString& filePath, std::string_view bytes) {
    const QString stem =
        filePath + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1;; ++attempt) {
        const QString name =
            attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt);
        const int error = writeNewFile(name, bytes, O_EXCL);
        if (error != EEXIST) return error;
    }
}

// Puts the new store in place: a crash before the rename leaves the old store, after it
// the new one.
int replace(const QString& folder, const QString& filePath, std::string_view text) {
    // Only the holder of the lock writes this file, so a leftover from a crashed writer
    // is simply overwritten.
    const QString temporaryPath = filePath + QStringLiteral(".new");
    int error = writeNewFile(temporaryPath, text, O_TRUNC);
    if (error == 0 &&
        ::rename(nativePath(temporaryPath).constData(), nativePath(filePath).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(nativePath(temporaryPath).constData());
        return error;
    }
    syncFolder(folder);
    return 0;
}

QString userConfigHome() {
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative paths in the XDG variables are invalid and count as unset.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        return QDir::homePath() + QStringLiteral("/.config");
    return configHome;
}

QString systemConfigDir() {
    const QStringList folders =
        qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders)
        if (QDir::isAbsolutePath(folder)) return folder;
    return QStringLiteral("/etc/xdg");
}

}  // namespace

RegistryStore RegistryStore::user() {
    return RegistryStore(QDir(userConfigHome()).filePath(QString::fromLatin1(FolderName)));
}

RegistryStore RegistryStore::machine() {
    return RegistryStore(QDir(systemConfigDir()).filePath(QString::fromLatin1(FolderName)));
}

RegistryStore::RegistryStore(QString folder) : folder_(std::move(folder)) {}

QString RegistryStore::filePath() const {
    return QDir(folder_).filePath(QString::fromLatin1(FileName));
}

RegistryFile RegistryStore::read() const {
    Contents contents = load(filePath());
    return contents.file ? std::move(*contents.file) : RegistryFile();
}

std::int32_t RegistryStore::update(const std::function<bool(RegistryFile&)>& change) const {
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(nativePath(folder_).toStdString()),
                                        folderError);
    if (folderError) return resultFromErrno(folderError.value());

    const FileLock lock(filePath() + QStringLiteral(".lock"));
    if (lock.error() != 0) return resultFromErrno(lock.error());

    Contents contents = load(filePath());
    // A store that exists but cannot be read is left alone rather than replaced.
    if (contents.outcome == Outcome::Failed) return resultFromErrno(contents.error);
    RegistryFile file = contents.file ? std::move(*contents.file) : RegistryFile();
    if (!change(file)) return ERROR_SUCCESS;

    if (contents.outcome == Outcome::Unparseable) {
        if (const int error = keepAside(filePath(), contents.bytes); error != 0)
            return resultFromErrno(error);
    }
    return resultFromErrno(replace(folder_, filePath(), file.text()));
}

}  // namespace platform
