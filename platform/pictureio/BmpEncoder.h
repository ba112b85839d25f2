#pragma once

#include <QImage>

class QIODevice;

namespace platform {

// Writes a picture as a Windows bitmap: pictures with a colour table as 8-bit with that
// table, all others as 24-bit. Rows are built in a buffer and written in large blocks,
// so a screen-sized picture costs about one plain write of its bytes.
// Throws PlatformError when the device refuses a write.
void writeBmp(const QImage& image, QIODevice& device);

}  // namespace platform
