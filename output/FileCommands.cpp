/*
 * Runs the Open and Save As commands over one shared file dialog. Each command sets the dialog's
 * filter and flags anew before showing it, since the other may have left its own there, and
 * afterwards reads the chosen name and filter entry back from it. A chosen file is loaded into or
 * saved from the surface first, and only then does its bare name go to the caption callback. Both
 * bodies run inside endSilentlyOnFailure, so a PlatformError from a step ends the command without
 * a message unless it is caught earlier.
 */
#include "output/FileCommands.h"

#include <limits>

#include "output/PictureRequired.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/PlatformError.h"
#include "platform/pictureio/PictureFiles.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/PictureSurface.h"

namespace output {

using platform::CommonDialog;

namespace {

const QString kOpenFilter =
    QStringLiteral("GIF Files (*.gif)|*.gif|JPEG Files(*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp");
const QString kSaveFilter = QStringLiteral("Bitmap Files (*.bmp)|*.bmp|PNG Files (*.png)|*.png");
// Filter entries count from 1, so this must follow the place of the PNG entry in kSaveFilter.
constexpr std::int16_t kPngFilterIndex = 2;
// A folder of another system; where it does not exist the dialog starts where it would.
const QString kOpenFolder = QStringLiteral("c:\\aaaaaa");

// Text that is no number, empty text included, throws, and so does a number that fits int but not
// 16 bits, such as 32768.
std::int16_t toInteger16(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        throw platform::PlatformError("Not a 16-bit number");
    return static_cast<std::int16_t>(value);
}

}  // namespace

// Only "/" counts as a separator: "/tmp/a.png" gives "a.png", "/tmp/" gives an empty name, and
// "a.png" throws.
QString bareFileName(const QString& path) {
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
    if (separator < 0) throw platform::PlatformError("No folder in the path");
    return path.mid(separator + 1);
}

FileCommands::FileCommands(platform::Form<QMainWindow>& window, platform::PictureSurface& Picture2,
                           std::function<void(const QString& fileName)> showFileName)
    : CD1(&window), m_picture2(Picture2), m_showFileName(std::move(showFileName)) {}

void FileCommands::Open() {
    platform::endSilentlyOnFailure([&] {
        // Entry 3 of kOpenFilter is the bitmap one.
        if (OpenFilterIndex.isEmpty()) OpenFilterIndex = QStringLiteral("3");
        CD1.Filter = kOpenFilter;
        CD1.FilterIndex = toInteger16(OpenFilterIndex);
        CD1.InitDir = kOpenFolder;
        CD1.Flags = CommonDialog::Explorer;
        CD1.ShowOpen();
        // Remembered before the name is looked at: a cancelled dialog changes it too.
        OpenFilterIndex = QString::number(CD1.FilterIndex);
        if (CD1.FileName.isEmpty()) return;
        // A load that throws leaves before setPicture and the caption call, so the old picture and
        // name stay together.
        m_picture2.setPicture(platform::LoadPicture(CD1.FileName));
        m_showFileName(bareFileName(CD1.FileName));
    });
}

void FileCommands::SaveAs() {
    platform::endSilentlyOnFailure([&] {
        if (!PictureRequired(m_picture2, QStringLiteral("saving"),
                             QStringLiteral("Nothing To Save")))
            return;
        CD1.Filter = kSaveFilter;
        CD1.FilterIndex = 1;
        CD1.Flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly;
        // Tested before the increment because overflowing a signed integer is undefined. The throw
        // ends the command before the dialog opens.
        if (ScreenshotCounter == std::numeric_limits<std::int32_t>::max())
            throw platform::PlatformError("Overflow");
        // Counts dialogs, not saved files: the first proposal is "Screenshot 1", and cancelling it
        // still makes the next one "Screenshot 2".
        ++ScreenshotCounter;
        CD1.FileName = QStringLiteral("Screenshot %1").arg(ScreenshotCounter);
        CD1.ShowSave();
        if (CD1.FileName.isEmpty()) return;
        // The name exactly as chosen: one typed without ".bmp" is written without it. A save
        // that fails says so; the caption keeps naming what was there.
        const auto format = CD1.FilterIndex == kPngFilterIndex ? platform::SavedFormat::Png
                                                               : platform::SavedFormat::Bitmap;
        // Caught here because the enclosing endSilentlyOnFailure would swallow the error, and the
        // user would not learn that nothing was saved.
        try {
            platform::SavePicture(m_picture2.Image(), CD1.FileName, format);
        } catch (const platform::PlatformError& error) {
            platform::MsgBox(QStringLiteral("The image could not be saved as %1: %2.")
                                 .arg(CD1.FileName, QString::fromStdString(error.what())),
                             platform::MsgIcon::Exclamation, QStringLiteral("Save Image As"));
            return;
        }
        m_showFileName(bareFileName(CD1.FileName));
    });
}

}  // namespace output
