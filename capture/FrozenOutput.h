#pragma once

#include <QWidget>

#include "platform/core/DesktopLayout.h"

namespace platform {
class PictureSurface;
}

namespace capture {

class frmCaptureRectangle;

// The frozen screen over one more output, on Wayland, where one window cannot span
// outputs: a full-screen window that shows its output's part of the owner's picture, one
// picture pixel per device pixel, with the owner's band over it. Its surface measures in
// the picture's pixels as the owner's does, so its mouse events drive the owner's band as
// they are, also those an implicit grab brings from beyond it; its keys go to the owner,
// and so does a close. The owner shows, hides and deletes it.
class FrozenOutput : public QWidget {
    Q_OBJECT
public:
    FrozenOutput(frmCaptureRectangle& owner, const platform::OutputPlace& output);
    ~FrozenOutput() override;

    platform::PictureSurface* surface() const { return m_surface; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    frmCaptureRectangle& m_owner;
    platform::PictureSurface* m_surface;
};

}  // namespace capture
