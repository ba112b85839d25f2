/*
 * Guards the commands that need a picture: an empty one, known by its handle of 0, brings up a
 * message box and the result false.
 */
#include "output/PictureRequired.h"

#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/PictureSurface.h"

namespace output {

bool PictureRequired(const platform::PictureSurface& Picture2, const QString& action,
                     const QString& title) {
    if (Picture2.Picture().Handle() != 0) return true;
    platform::MsgBox(QStringLiteral("Please capture or load an image before %1.").arg(action),
                     platform::MsgIcon::Information, title);
    return false;
}

}  // namespace output
