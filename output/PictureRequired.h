#pragma once

#include <QString>

namespace platform {
class PictureSurface;
}

namespace output {

// Whether the main window's image surface holds a picture to work on. When it does not,
// the user is asked to capture or load one before doing what the command does (action:
// "copying to clipboard", ...), in a message box under the title given.
bool PictureRequired(const platform::PictureSurface& Picture2, const QString& action,
                     const QString& title);

}  // namespace output
