#include "platform/registry/RegistryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/core/OwnLinks.h"
#include "platform/core/PlatformError.h"
#include "platform/registry/FileLock.h"
#include "platform/registry/Registry.h"

namespace platform {

namespace {

constexpr auto FolderName = "kelderwyn-software";
constexpr auto FileName = "registry.reg";
constexpr std::string_view TemporaryPrefix = "registry.reg.new-";
constexpr auto KeptPrefix = ".kept-";
constexpr mode_t NewStoreMode = 0600;
constexpr mode_t NewFolderMode = 0700;
// Long enough for any healthy writer, short enough that a stopped one costs the window
// only a moment.
std::atomic<std::chrono::milliseconds::rep> g_lockWait{5000};

// Set once a write of the thread's current action waited out the lock: the rest of that
// action's writes fail at once instead of each waiting again (closing the window writes
// several settings). The action is over when the thread's event loop next gets control.
thread_local bool t_actionWaitedOut = false;

void noteActionWaitedOut() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // A thread without an event loop has no actions: each write waits on its own.
    if (!dispatcher) return;
    t_actionWaitedOut = true;
    QTimer::singleShot(0, dispatcher, [] { t_actionWaitedOut = false; });
}

enum class Outcome { Missing, Parsed, Unparseable, TooLarge, Failed };

// What tells one version of a file from another without reading it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};

    static FileIdentity of(const struct stat& status) {
        return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    }
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct Contents {
    Outcome outcome = Outcome::Missing;
    int error = 0;
    mode_t mode = NewStoreMode;
    uid_t owner = 0;
    gid_t group = 0;
    std::shared_ptr<const RegistryFile> file;
    std::string bytes;  // only when read from the disk this time
};

struct CachedFile {
    FileIdentity identity;
    std::shared_ptr<const RegistryFile> file;  // empty when the file is not a store
};

class ParsedFiles {
public:
    std::optional<CachedFile> find(const std::string& path, const FileIdentity& identity) {
        const std::lock_guard guard(m_mutex);
        const auto found = m_files.find(path);
        if (found == m_files.end() || !(found->second.identity == identity)) return std::nullopt;
        return found->second;
    }
    void keep(const std::string& path, CachedFile file) {
        const std::lock_guard guard(m_mutex);
        m_files[path] = std::move(file);
    }
    void forget(const std::string& path) {
        const std::lock_guard guard(m_mutex);
        m_files.erase(path);
    }

private:
    std::mutex m_mutex;
    std::map<std::string, CachedFile> m_files;
};

ParsedFiles& parsedFiles() {
    static ParsedFiles files;
    return files;
}

const std::shared_ptr<const RegistryFile>& emptyFile() {
    static const auto file = std::make_shared<const RegistryFile>();
    return file;
}

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

LSTATUS resultFromErrno(int error) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
            return ERROR_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EWOULDBLOCK:
        case EINTR:
            return ERROR_LOCK_VIOLATION;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

bool isRecent(const std::timespec& time) {
    std::timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return time.tv_sec + 2 > now.tv_sec;
}

int readAll(int descriptor, std::string& bytes, std::size_t expected) {
    bytes.clear();
    bytes.reserve(expected);
    char buffer[65536];
    while (true) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return 0;
        bytes.append(buffer, std::size_t(count));
    }
}

// The store as it stands, parsed again only when the file changed since the last parse.
Contents load(const std::string& path, bool useParsed) {
    Contents contents;
    // Non-blocking, so a FIFO planted at the name cannot hang the reader.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        contents.error = errno;
        contents.outcome =
            (errno == ENOENT || errno == ENOTDIR) ? Outcome::Missing : Outcome::Failed;
        return contents;
    }
    struct stat before {};
    if (::fstat(descriptor, &before) != 0 || !S_ISREG(before.st_mode)) {
        contents.error = EINVAL;
        contents.outcome = Outcome::Failed;
        ::close(descriptor);
        return contents;
    }
    contents.mode = before.st_mode & 07777;
    contents.owner = before.st_uid;
    contents.group = before.st_gid;
    if (std::uint64_t(before.st_size) > RegistryStore::LargestStore) {
        ::close(descriptor);
        contents.outcome = Outcome::TooLarge;
        return contents;
    }
    const FileIdentity identity = FileIdentity::of(before);
    if (useParsed) {
        if (const std::optional<CachedFile> cached = parsedFiles().find(path, identity)) {
            ::close(descriptor);
            contents.file = cached->file;
            contents.outcome = !cached->file         ? Outcome::Unparseable
                               : before.st_size == 0 ? Outcome::Missing
                                                     : Outcome::Parsed;
            return contents;
        }
    }
    contents.error = readAll(descriptor, contents.bytes, std::size_t(before.st_size));
    struct stat after {};
    const bool unchanged = contents.error == 0 && ::fstat(descriptor, &after) == 0 &&
                           FileIdentity::of(after) == identity;
    ::close(descriptor);
    if (contents.error != 0) {
        contents.outcome = Outcome::Failed;
        return contents;
    }
    if (contents.bytes.empty()) {
        contents.file = emptyFile();
        contents.outcome = Outcome::Missing;
    } else if (std::optional<RegistryFile> parsed = RegistryFile::parse(
                   useParsed ? std::exchange(contents.bytes, std::string()) : contents.bytes)) {
        contents.file = std::make_shared<const RegistryFile>(std::move(*parsed));
        contents.outcome = Outcome::Parsed;
    } else {
        contents.outcome = Outcome::Unparseable;
    }
    // A file changed in place while it was read is parsed again next time, and so is one
    // changed within the last moments: a further change in place within the same clock
    // tick could keep its size and time.
    if (unchanged && !isRecent(before.st_mtim)) parsedFiles().keep(path, {identity, contents.file});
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

void syncFolder(const std::string& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    // Some file systems cannot sync a folder; the rename has happened all the same, so
    // that is no reason to report the write as failed.
    ::fsync(descriptor);
    ::close(descriptor);
}

// Moves the finished file to its name; with keepExisting, never over a file or link that
// is there already.
int moveInPlace(const std::string& from, const std::string& to, bool keepExisting) {
    if (!keepExisting) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the no-replace rename still refuse to link over a name.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

struct Placement {
    mode_t mode = NewStoreMode;
    std::optional<std::pair<uid_t, gid_t>> owner;  // set when the file must keep its owner
    bool keepExisting = false;
};

// Writes the bytes under a fresh unique name in the folder, through to the disk, then
// moves that file to the path: a failure at any step leaves nothing behind.
int writeFileAtomically(const std::string& folder, const std::string& path, std::string_view bytes,
                        const Placement& placement,
                        std::optional<FileIdentity>* written = nullptr) {
    std::string temporary = folder + '/' + std::string(TemporaryPrefix) + "XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, bytes);
    if (error == 0 && ::fchmod(descriptor, placement.mode) != 0) error = errno;
    if (error == 0 && placement.owner)
        // Best effort: a file that keeps its mode but not its owner is still private.
        [[maybe_unused]]
        const int ignored = ::fchown(descriptor, placement.owner->first, placement.owner->second);
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (error == 0) error = moveInPlace(temporary, path, placement.keepExisting);
    if (error == 0 && written) {
        struct stat status {};
        if (::fstat(descriptor, &status) == 0) *written = FileIdentity::of(status);
    }
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    syncFolder(folder);
    return 0;
}

// Keeps the original file under a name of its own, never over an earlier copy: a copy of
// the bytes, or without them (a file too large to read) the file itself under a second name.
int keepAside(const std::string& folder, const std::string& filePath,
              std::optional<std::string_view> bytes, mode_t mode) {
    const std::string stem =
        filePath + KeptPrefix +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    for (int attempt = 1;; ++attempt) {
        const std::string name = attempt == 1 ? stem : stem + '-' + std::to_string(attempt);
        const int error =
            !bytes ? (::link(filePath.c_str(), name.c_str()) == 0 ? 0 : errno)
                   : writeFileAtomically(folder, name, *bytes, {mode, std::nullopt, true});
        if (error != EEXIST) return error;
    }
}

// Only the lock's holder writes temporary files, so any that exist when the lock is
// taken were left by a writer that died.
void removeLeftovers(const std::string& folder, const std::timespec& lockTaken) {
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return;
    const int folderDescriptor = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(TemporaryPrefix) || name.size() != TemporaryPrefix.size() + 6)
            continue;
        struct stat status {};
        if (::fstatat(folderDescriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        const bool older = status.st_mtim.tv_sec < lockTaken.tv_sec ||
                           (status.st_mtim.tv_sec == lockTaken.tv_sec &&
                            status.st_mtim.tv_nsec <= lockTaken.tv_nsec);
        if (older) ::unlinkat(folderDescriptor, entry->d_name, 0);
    }
    ::closedir(directory);
}

// Makes the missing folders of the path, private to the user.
int makeFolders(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), NewFolderMode) != 0 && errno != EEXIST) return errno;
        if (end == std::string::npos) break;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return errno;
    return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

// Empty when there is no usable home folder: a relative, root or missing one would put
// the store somewhere the user never looks.
QString userConfigHome() {
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative paths in the XDG variables are invalid and count as unset.
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome)) return configHome;
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home) || QDir(home).isRoot() ||
        !QFileInfo(home).isDir())
        return QString();
    return home + QStringLiteral("/.config");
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
    const QString configHome = userConfigHome();
    if (configHome.isEmpty()) return RegistryStore(QString());
    return RegistryStore(QDir(configHome).filePath(QString::fromLatin1(FolderName)));
}

RegistryStore RegistryStore::machine() {
    return RegistryStore(QDir(systemConfigDir()).filePath(QString::fromLatin1(FolderName)));
}

RegistryStore::RegistryStore(QString folder) : m_folder(std::move(folder)) {}

void RegistryStore::setLockWait(std::chrono::milliseconds wait) { g_lockWait = wait.count(); }

QString RegistryStore::filePath() const {
    if (m_folder.isEmpty()) return QString();
    return QDir(m_folder).filePath(QString::fromLatin1(FileName));
}

std::shared_ptr<const RegistryFile> RegistryStore::read() const {
    if (m_folder.isEmpty()) return emptyFile();
    const Contents contents = load(nativePath(filePath()), true);
    return contents.file ? contents.file : emptyFile();
}

std::int32_t RegistryStore::update(const std::function<bool(RegistryFile&)>& change) const {
    if (m_folder.isEmpty()) return ERROR_PATH_NOT_FOUND;
    const std::string folder = nativePath(QDir::cleanPath(m_folder));
    const std::string path = nativePath(filePath());
    if (const int error = makeFolders(folder); error != 0) return resultFromErrno(error);

    if (t_actionWaitedOut) return ERROR_LOCK_VIOLATION;
    const FileLock lock(filePath() + QStringLiteral(".lock"),
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(g_lockWait));
    if (lock.error() == EWOULDBLOCK || lock.error() == EINTR) noteActionWaitedOut();
    if (lock.error() != 0) return resultFromErrno(lock.error());
    std::timespec lockTaken{};
    ::clock_gettime(CLOCK_REALTIME, &lockTaken);
    removeLeftovers(folder, lockTaken);

    // A store that is the user's own link (a dotfiles folder's) is written where it points,
    // so the link stays; another user's link is never written through.
    QString target;
    try {
        target = followOwnLinks(filePath());
    } catch (const PlatformError&) {
        return ERROR_ACCESS_DENIED;
    }
    const std::string targetPath = nativePath(target);
    const std::string targetFolder = nativePath(QFileInfo(target).absolutePath());

    Contents contents = load(path, true);
    // A store that exists but cannot be read is left alone rather than replaced.
    if (contents.outcome == Outcome::Failed) return resultFromErrno(contents.error);
    // Whatever the reading left out survives in a copy of the original.
    const bool keepOriginal = contents.outcome == Outcome::Unparseable ||
                              contents.outcome == Outcome::TooLarge ||
                              (contents.file && !contents.file->droppedLines().empty());
    RegistryFile file = contents.file ? *contents.file : RegistryFile();
    if (!change(file)) return ERROR_SUCCESS;

    if (keepOriginal) {
        std::optional<std::string_view> original;
        if (contents.outcome != Outcome::TooLarge) {
            if (contents.bytes.empty()) contents = load(path, false);
            if (contents.outcome == Outcome::Failed) return resultFromErrno(contents.error);
            original = contents.bytes;
        }
        if (const int error = keepAside(targetFolder, targetPath, original, contents.mode);
            error != 0)
            return resultFromErrno(error);
    }

    Placement placement{contents.mode, std::nullopt, false};
    if (::geteuid() == 0 && contents.outcome != Outcome::Missing)
        placement.owner = std::pair(contents.owner, contents.group);
    std::optional<FileIdentity> written;
    const std::string bytes = file.bytes();
    if (const int error = writeFileAtomically(targetFolder, targetPath, bytes, placement, &written);
        error != 0)
        return resultFromErrno(error);
    // What was written parses back to this very file, unless lines were left out of it.
    if (written && file.droppedLines().empty())
        parsedFiles().keep(path, {*written, std::make_shared<const RegistryFile>(std::move(file))});
    else
        parsedFiles().forget(path);
    return ERROR_SUCCESS;
}

}  // namespace platform
