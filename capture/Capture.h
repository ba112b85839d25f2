#pragma once

#include <QImage>
#include <QList>
#include <functional>

#include "platform/core/PictureObject.h"
#include "platform/grab/ScreenGrabber.h"

namespace capture {

// Wraps a bitmap and an optional palette into a picture that owns both. The palette
// becomes the colour table of an indexed bitmap; a direct-colour bitmap has no use for
// one. An empty bitmap gives the empty picture.
platform::PictureObject MakePictureObject(QImage bitmap, const QList<QRgb>& palette);

// The screen-grab routines: a rectangle of a window as a new picture.
class Capture {
public:
    explicit Capture(platform::ScreenGrabber& grabber) : m_grabber(grabber) {}

    // A width x height picture of the window's contents from (left, top), in pixels; the
    // whole window with its frame, or only its client area. On a display with a
    // 256-entry palette the picture carries a copy of that palette. Reports no failure:
    // when the picture cannot be made, the result is the empty picture.
    platform::PictureObject GrabWindowImage(platform::WindowHandle window, bool clientArea,
                                            int left, int top, int width, int height);
    // The same, for callers that tell the user why a grab failed: throws PlatformError.
    platform::PictureObject GrabWindowImageOrThrow(platform::WindowHandle window, bool clientArea,
                                                   int left, int top, int width, int height);
    // The whole desktop, every output, as GrabWindowImage would take the desktop window,
    // carrying where each output lies in it. The empty picture when it cannot be made.
    platform::PictureObject GrabDesktopImage();
    platform::PictureObject GrabDesktopImageOrThrow();

private:
    platform::PictureObject withPalette(platform::WindowHandle window,
                                        const std::function<platform::PictureObject()>& grab);

    platform::ScreenGrabber& m_grabber;
};

}  // namespace capture
