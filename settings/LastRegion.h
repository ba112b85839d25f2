#pragma once

#include <QRect>
#include <cstdint>
#include <optional>

// The last region the user dragged on the frozen screen, from the window or the command
// line, kept per user so a key can capture the same region again.
namespace settings {

// Returns the registry result code of the first write that failed, 0 when all are stored.
std::int32_t SaveLastRegion(const QRect& region);
// None when no region is stored or what is stored is no region (no width or height).
std::optional<QRect> ReadLastRegion();

}  // namespace settings
