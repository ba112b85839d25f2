/*
 * Resolves a path link by link, checking the owner of each link before following it.
 */
#include "platform/core/OwnLinks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/core/PlatformError.h"

namespace platform {

QString followOwnLinks(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        // A path that does not exist also ends the search and is returned, so a new file can be
        // named.
        if (::lstat(QFile::encodeName(current).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return current;
        if (link.st_uid != ::geteuid())
            throw PlatformError("it is a symbolic link that belongs to another user");
        const QString target = QFileInfo(current).symLinkTarget();
        if (target.isEmpty()) throw PlatformError("its symbolic link cannot be read");
        current = target;
    }
    // A chain of 39 links still resolves; 40, or a loop, ends here.
    throw PlatformError("it is a chain of too many symbolic links");
}

}  // namespace platform
