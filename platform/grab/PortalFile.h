#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

namespace platform {

// Far above any PNG of a screen Qt will decode (its allocation limit is 256 MB).
inline constexpr std::int64_t kPortalFileBound = std::int64_t(512) << 20;

// Reads the picture a screenshot portal wrote for this program and removes the file, so
// the user's folders do not fill with pictures they never saved. The file is taken only
// as a regular file of this user's, without following a link and at most maxBytes long,
// and decoded as PNG only; the name is unlinked only while it still names the file that
// was read. Throws PlatformError, naming the reason, when the file is refused or cannot
// be read; a file that is refused is left where it is.
QImage takePortalFile(const QString& path, std::int64_t maxBytes = kPortalFileBound);

}  // namespace platform
