#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/registry/RegistryFile.h"

namespace platform {

// One store file of the registry functions and the rules for changing it while other
// copies of the program read and write it too:
//   user store    $XDG_CONFIG_HOME/kelderwyn-software/registry.reg (~/.config when unset)
//   machine store kelderwyn-software/registry.reg in the first folder of $XDG_CONFIG_DIRS
//                 (/etc/xdg when unset)
// Writers take registry.reg.lock, read the current file, change it and put the new file in
// place with an atomic rename, so readers need no lock and never see a torn file, and a
// crash at any moment leaves the old or the new store. A file that cannot be parsed reads
// as an empty store; the next write keeps it aside as registry.reg.unreadable-<time>.
class RegistryStore {
public:
    static RegistryStore user();
    static RegistryStore machine();

    explicit RegistryStore(QString folder);

    QString filePath() const;

    // The store as it stands; empty when it is missing, unreadable or cannot be parsed.
    RegistryFile read() const;

    // Runs the change on the current store under the lock and writes the store when the
    // change reports that it changed something. Returns a registry result code.
    std::int32_t update(const std::function<bool(RegistryFile&)>& change) const;

private:
    QString folder_;
};

}  // namespace platform
