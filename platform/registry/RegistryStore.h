#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/registry/RegistryFile.h"

namespace platform {

// One store file of the registry functions and the rules for changing it while other
// copies of the program read and write it too:
//   user store    $XDG_CONFIG_HOME/kelderwyn-software/registry.reg (~/.config when unset;
//                 none at all without a usable home folder: reads find nothing, writes fail)
//   machine store kelderwyn-software/registry.reg in the first folder of $XDG_CONFIG_DIRS
//                 (/etc/xdg when unset)
// Writers take registry.reg.lock (waiting a bounded time), read the current file, change
// it, write the new file under a fresh unique name and put it in place with an atomic
// rename, so readers need no lock and never see a torn file, and a crash at any moment
// leaves the old or the new store. The new file keeps the mode of the one it replaces
// (0600 for a new store, in folders made 0700). A file that cannot be parsed, or whose
// reading left lines out, is kept aside whole as registry.reg.kept-<time> at the next
// write, written the same safe way. A file above LargestStore is not read at all: reads
// find nothing, and the next write keeps the file aside under that name as it is. A store
// that is a symbolic link of the user's own is written where the link points, so the link
// stays; one of another user's is never written through. Parsed files are kept per path and parsed
// again only when the file changed (another inode, size or modification time).
class RegistryStore {
public:
    // Far above any store of settings; a larger file would cost its size several times over
    // in memory to read.
    static constexpr std::uint64_t LargestStore = 32 * 1024 * 1024;

    // How long one user action (what the program does between two turns of its event loop)
    // waits in all for a store another process holds, 5 s unless set: once a write waited
    // that long, the action's other writes fail at once.
    static void setLockWait(std::chrono::milliseconds wait);

    static RegistryStore user();
    static RegistryStore machine();

    // An empty folder names no store.
    explicit RegistryStore(QString folder);

    QString filePath() const;

    // The store as it stands; empty when it is missing, unreadable or cannot be parsed.
    std::shared_ptr<const RegistryFile> read() const;

    // Runs the change on the current store under the lock and writes the store when the
    // change reports that it changed something. Returns a registry result code.
    std::int32_t update(const std::function<bool(RegistryFile&)>& change) const;

private:
    QString m_folder;
};

}  // namespace platform
