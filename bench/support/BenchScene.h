#pragma once

#include <QPoint>
#include <QSize>
#include <memory>

#include "app/frmScreenCapture.h"
#include "capture/Capture.h"
#include "platform/grab/ScreenGrabber.h"

namespace bench {

// The program as a user sees it on the benchmark display (whose desktop shows the
// pattern DesktopPattern put there): the main window shown and idle, its view empty.
// Needs a QApplication.
class BenchScene {
public:
    // Shows the window and lets a second pass, as a user would before a first command.
    // Throws std::runtime_error when the window cannot be shown.
    BenchScene();
    ~BenchScene();

    QSize screenSize() const { return m_screenSize; }
    std::size_t pictureBytes() const;
    app::frmScreenCapture& window() { return *m_window; }

    // The whole screen as a new picture, the way the capture command grabs it.
    platform::PictureObject grabScreen();
    // A full capture as the user gets it: a grab into a new picture that Picture2 shows,
    // painted before this returns.
    void captureIntoView();
    // Processes whatever the last change left to paint.
    static void paint();
    // Shows the main window again and returns once it is on the screen and idle.
    void showWindow();
    // Returns once the X server has handled every request sent so far.
    void syncWithServer() { m_grabber->Sync(); }
    // Returns once the window is exposed, painted, and the X server has drawn it.
    void waitUntilOnScreen(QWidget& window);
    // A drag with the left button, as pointer events sent to the widget.
    static void drag(QWidget* widget, QPoint from, QPoint to);

private:
    QSize m_screenSize;
    std::unique_ptr<platform::ScreenGrabber> m_grabber;
    std::unique_ptr<app::frmScreenCapture> m_window;
    std::unique_ptr<capture::Capture> m_capture;
};

}  // namespace bench
