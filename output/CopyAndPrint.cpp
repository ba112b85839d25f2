/*
 * Carries out the copy and print commands on the picture of a surface it refers to but does not
 * own. Both commands first ask PictureRequired and stop when it returns false. Copy ends in a
 * confirming message box, while Print goes through a page form that is kept between calls only
 * while it is still loaded.
 */
#include "output/CopyAndPrint.h"

#include "output/PictureRequired.h"
#include "output/frmPrintScreen.h"
#include "platform/core/EventPump.h"
#include "platform/toolkit/Clipboard.h"
#include "platform/toolkit/MessageBox.h"
#include "platform/toolkit/PictureSurface.h"

namespace output {

CopyAndPrint::CopyAndPrint(platform::PictureSurface& Picture2) : m_picture2(Picture2) {}

// Defined here, where frmPrintScreen is a complete type: unique_ptr could not delete the one the
// header only declares.
CopyAndPrint::~CopyAndPrint() = default;

void CopyAndPrint::Copy() {
    if (!PictureRequired(m_picture2, QStringLiteral("copying to clipboard"),
                         QStringLiteral("Nothing To Copy")))
        return;
    platform::Clipboard::Clear();
    platform::DoEvents();
    platform::Clipboard::SetData(m_picture2.Picture());
    platform::DoEvents();
    platform::MsgBox(QStringLiteral("Image saved to Windows clipboard.  Use Paste or CTL+V in "
                                    "another application, such as Word, to paste image from "
                                    "clipboard."),
                     platform::MsgIcon::Information, QStringLiteral("Copy Image to Clipboard"));
}

void CopyAndPrint::Print() {
    if (!PictureRequired(m_picture2, QStringLiteral("printing"),
                         QStringLiteral("Nothing To Print")))
        return;
    // Loaded on first use; a failed print leaves it loaded for the next one.
    if (!m_printScreen) m_printScreen = std::make_unique<frmPrintScreen>();
    m_printScreen->PrintBitmap(m_picture2.Picture());
    // PrintBitmap unloads the form as its last step, so the next Print then builds a fresh one.
    if (m_printScreen->isUnloaded()) m_printScreen.reset();
}

}  // namespace output
