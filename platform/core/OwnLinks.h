#pragma once

#include <QString>

namespace platform {

// The file a path names, following links only where they are the user's own: a link
// another user planted in a shared folder (/tmp) would have the user's write replace
// whatever file of theirs it points to. The kernel's protected_symlinks rule does the same
// where it is on. Throws PlatformError, its text the reason, at another user's link, a
// link that cannot be read or a chain of too many.
QString followOwnLinks(const QString& path);

}  // namespace platform
