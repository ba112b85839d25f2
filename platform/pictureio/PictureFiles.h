#pragma once

#include <QByteArray>
#include <QString>

#include "platform/core/PictureObject.h"

namespace platform {

// Reads a GIF, JPEG or BMP file into a picture. The format is told by the file's first
// bytes, and only that format's reader ever sees the file. Throws PlatformError for any
// other file, one that cannot be read, a damaged or truncated one, and one whose header
// announces more than 64 million pixels (more than the whole desktop, where that is larger).
// Only regular files are read (a pipe or a device is refused at once, never waited on),
// and only up to the size of the largest picture as a bitmap.
PictureObject LoadPicture(const QString& path);
// The same for a file's bytes already read.
PictureObject decodePicture(QByteArray bytes);

enum class SavedFormat { Bitmap, Png };

// Writes the picture to the path as a Windows bitmap (or PNG), creating or replacing the
// file. The file is written beside the target and renamed over it only once complete, so
// a failed save leaves what was there. Throws PlatformError when it cannot be written.
void SavePicture(const PictureObject& picture, const QString& path,
                 SavedFormat format = SavedFormat::Bitmap);

}  // namespace platform
