#pragma once

#include "platform/grab/ScreenGrabber.h"

namespace platform {

// The screen grab of a Wayland session, where a program may not read the screen itself:
// the desktop's screenshot portal takes the picture. It knows only the whole screen
// (window 0) and no palettes; a rectangle is cut from the portal's picture, which is in
// device pixels: on a scaled output the rectangle is scaled to them. A grabber of a desktop
// with a faster way to the same picture takes it that way first (KWinScreenShotGrabber).
class PortalScreenGrabber : public TrueColourScreenGrabber {
public:
    // Waits for the compositor first (Sync), so a window hidden just before is not in it;
    // a program without windows goes straight to the portal.
    QImage BitBlt(WindowHandle window, bool clientArea, int left, int top, int width,
                  int height) override;
    // Returns once the compositor has had every change to this program's windows and has
    // drawn the screen once more since.
    void Sync() override;
    PictureObject GrabDesktop() override;
    QString BackendName() const override;

protected:
    // The whole desktop in device pixels, opaque.
    virtual QImage takeDesktopPicture();
};

}  // namespace platform
