#pragma once

#include <QString>

#include "platform/toolkit/PictureObject.h"

namespace app {

// The name standing for standard output.
inline const QString kStandardOutputName = QStringLiteral("-");

// Writes a picture to the file named on the command line, its format picked by the name's
// ending: PNG for .png, JPEG for .jpg and .jpeg, BMP (the bitmap writer of Save As) for
// any other. The file is replaced in one step, so a failed write leaves an existing file
// as it was. kStandardOutputName writes PNG to standard output. Throws
// platform::PlatformError whose text names the reason.
void writePictureFile(const platform::PictureObject& picture, const QString& name);

}  // namespace app
