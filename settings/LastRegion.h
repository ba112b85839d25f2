#pragma once

#include <QRectF>
#include <cstdint>
#include <optional>

// The last region the user dragged on the frozen screen, from the window or the command
// line, kept per user so a key can capture the same region again. It is kept in the
// desktop's logical coordinates, so it names the same place after the desktop's scale
// changes.
namespace settings {

// Returns the registry result code of the first write that failed, 0 when all are stored.
std::int32_t SaveLastRegion(const QRectF& logical);
// None when no region is stored or what is stored is no region (no width or height).
std::optional<QRectF> ReadLastRegion();

}  // namespace settings
