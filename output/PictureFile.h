#pragma once

#include <QString>

#include "platform/core/PictureObject.h"

namespace output {

// The name standing for standard output.
inline const QString kStandardOutputName = QStringLiteral("-");

// Writes a picture to the file named on the command line, its format picked by the name's
// ending: PNG for .png, JPEG for .jpg and .jpeg, BMP (the bitmap writer of Save As) for
// any other. The file is replaced in one step as Save As replaces its file, but without
// waiting for the disk: a screenshot in a script need not outlive a power cut, and the
// wait would cost more than the grab. kStandardOutputName writes PNG to standard output.
// Throws platform::PlatformError whose text names the file and the reason.
void writePictureFile(const platform::PictureObject& picture, const QString& name);

}  // namespace output
