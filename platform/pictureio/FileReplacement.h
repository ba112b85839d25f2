#pragma once

#include <QString>
#include <functional>

class QFileDevice;

namespace platform {

// Whether a replacement waits for the disk before it takes the target's place.
enum class Durability { WaitForDisk, LeaveToSystem };

// Writes a file in one step: write fills a new file beside the target, which is then
// renamed over it, so a reader never sees half a file and any failure leaves what was
// there. A link at the path is followed where it is the user's own and refused where
// another user's; only a regular file is replaced; the permissions of an existing file of
// the user's carry over, any other file gets the umask's, and the new file is readable by
// the user alone until it is whole. Throws PlatformError whose text is the reason.
void replaceFile(const QString& path, Durability durability,
                 const std::function<void(QFileDevice& file)>& write);

}  // namespace platform
