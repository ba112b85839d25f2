#pragma once

#include <QString>
#include <functional>

class QFileDevice;

namespace platform {

// Whether a replacement waits for the disk before it takes the target's place.
enum class Durability { WaitForDisk, LeaveToSystem };

// Writes a file in one step: write fills a new file beside the target, which is then
// renamed over it, so a reader never sees half a file and any failure leaves what was
// there. A link at the path is followed; only a regular file is replaced; an existing
// file's permissions carry over, a new one gets the umask's. Throws PlatformError whose
// text is the reason.
void replaceFile(const QString& path, Durability durability,
                 const std::function<void(QFileDevice& file)>& write);

}  // namespace platform
