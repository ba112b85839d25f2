#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/toolkit/CommonDialog.h"
#include "platform/toolkit/Form.h"

namespace platform {
class PictureSurface;
}

namespace output {

// Open and Save As of the main window: both use its one file dialog CD1, whose
// properties carry over from one use to the next, and hand the file's name (without its
// folder) to showFileName, which puts it in the caption.
class FileCommands {
public:
    FileCommands(platform::Form<QMainWindow>& window, platform::PictureSurface& Picture2,
                 std::function<void(const QString& fileName)> showFileName);

    // Replaces the image with a GIF, JPEG or BMP file; a file that is no such picture
    // changes nothing, silently.
    void Open();
    // Writes the surface's persistent image as a BMP file.
    void SaveAs();

    platform::CommonDialog CD1;
    // The 1-based filter entry last chosen in the Open dialog, in decimal; empty reads as 3.
    QString OpenFilterIndex;
    // Numbers the name Save As proposes; raised each time its dialog opens.
    std::int32_t ScreenshotCounter = 0;

private:
    platform::PictureSurface& m_picture2;
    std::function<void(const QString& fileName)> m_showFileName;
};

// The text after the last path separator; throws PlatformError when there is none.
QString bareFileName(const QString& path);

}  // namespace output
