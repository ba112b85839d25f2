#pragma once

#include <QString>

#include "platform/toolkit/PictureObject.h"

namespace app {

// The name standing for standard output.
inline const QString kStandardOutputName = QStringLiteral("-");

// Writes a picture to the file named on the command line, its format picked by the name's
// ending: PNG for .png, JPEG for .jpg and .jpeg. The file is replaced in one step, so a
// failed write leaves an existing file as it was. kStandardOutputName writes PNG to
// standard output. Throws platform::PlatformError whose text names the reason.
void writePictureFile(const platform::PictureObject& picture, const QString& name);

// Whether writePictureFile knows the format for this name.
bool isPictureFileName(const QString& name);

}  // namespace app
