#pragma once

#include <QMainWindow>
#include <memory>

#include "app/ImageViewer.h"
#include "capture/Capture.h"
#include "capture/CropTool.h"
#include "output/CopyAndPrint.h"
#include "output/FileCommands.h"
#include "platform/core/RegionChoiceLock.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/ImageList.h"

class QAction;

namespace capture {
class frmCaptureRectangle;
}

namespace platform {
class LineShape;
class PictureSurface;
class ScrollBar16;
class ScreenGrabber;
class Toolbar;
class ToolbarButton;
}  // namespace platform

namespace app {

// The main window: menu bar, toolbar, the scrollable image view, and every command.
class frmScreenCapture : public platform::Form<QMainWindow> {
    Q_OBJECT
public:
    explicit frmScreenCapture(platform::ScreenGrabber& grabber, QWidget* parent = nullptr);
    ~frmScreenCapture() override;

    // Places the window where it was last closed (centred when nothing useful is
    // stored) and shows its instance number in the caption.
    void Load();

    std::int32_t InstanceNumber = 0;

    // Commands, each the handler of its menu entry; the toolbar runs the same ones.
    void mnuExit_Click();
    void mnuFullScreen_Click();
    void mnuRectangle_Click();
    void mnuCrop_Click();
    void mnuAbout_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuCopy_Click();
    void mnuPrint_Click();
    void mnuNewWindow_Click();

    // The close logic, run once whatever closes the window: hands instance number 1 to
    // the next copy, stores the placement when the window is in the normal state, and
    // puts the desktop icons and panels back.
    void QueryUnload();

    void Toolbar1_ButtonClick(platform::ToolbarButton& button);

    // The whole desktop, grabbed into Picture2: the part of a capture after the window
    // is out of the way.
    void GrabDesktopIntoPicture2();
    // The part of the rectangle command after the grab: the overlay over the whole screen
    // showing Picture2's picture. It deletes itself when it unloads.
    capture::frmCaptureRectangle& ShowRectangleOverlay();

    // A selected region becomes the image: from the frozen screen, then the window comes
    // back; from the crop tool, at the viewport's top-left with fresh scroll bars.
    void TakeOverlaySelection(const platform::PictureObject& selection);
    void TakeCropSelection(const platform::PictureObject& selection);
    // The frozen screen closed without a selection: the picture shown before the command
    // comes back.
    void CancelOverlaySelection();

    ImageViewer& viewer() { return *m_viewer; }
    capture::CropTool& cropTool() { return *m_cropTool; }
    output::FileCommands& fileCommands() { return *m_fileCommands; }
    output::CopyAndPrint& copyAndPrint() { return *m_copyAndPrint; }

    // Controls, named as the rest of the program refers to them.
    platform::ImageList ImageList1;
    platform::Toolbar* Toolbar1;
    platform::PictureSurface* Picture1;
    platform::PictureSurface* Picture2;
    platform::ScrollBar16* HScroll1;
    platform::ScrollBar16* VScroll1;
    platform::PictureSurface* picRectangle;
    std::unique_ptr<platform::LineShape> Line1, Line2, Line3, Line4;

    QAction* mnuOpen;
    QAction* mnuSave;
    QAction* mnuPrint;
    QAction* mnuExit;
    QAction* mnuCrop;
    QAction* mnuCopy;
    QAction* mnuRectangle;
    QAction* mnuFullScreen;
    QAction* mnuNewWindow;
    QAction* mnuAbout;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void Form_Activate() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createImageList();
    void createToolbar();
    void createMenus();
    void createViewer();
    // Replaces the image with the selection; where it stands is the caller's.
    void placeSelection(const platform::PictureObject& selection);
    // Centres the window for its present size on the monitor it opens on.
    void centreOnHomeMonitor();
    bool SnapWholeScreen();

    QWidget* m_client;
    std::unique_ptr<ImageViewer> m_viewer;
    std::unique_ptr<capture::CropTool> m_cropTool;
    std::unique_ptr<output::FileCommands> m_fileCommands;
    std::unique_ptr<output::CopyAndPrint> m_copyAndPrint;
    capture::Capture m_capture;
    platform::ScreenGrabber& m_grabber;
    bool m_closeLogicRan = false;
    bool m_firstPaintSeen = false;
    bool m_snapping = false;
    // What the view showed before the rectangle command, kept (shared) until it ends.
    platform::PictureObject m_pictureBeforeRectangle;
    std::unique_ptr<platform::RegionChoiceLock> m_regionChoice;
};

}  // namespace app
