#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/core/PictureObject.h"

namespace platform {

using WindowHandle = quintptr;  // an X window id; 0 = none

// The raster capabilities of a source context that the palette test looks at.
struct DeviceCaps {
    bool rcPalette;   // the display maps pixels through a writable palette
    int sizePalette;  // entries in that palette
};

// The device-context operations a screen grab is made of. Every operation throws
// PlatformError when it fails.
class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;

    // The window whose context is the whole screen.
    virtual WindowHandle GetDesktopWindow() = 0;
    // A display "has a palette" when its root visual is PseudoColor or GrayScale; the
    // palette's size is then the colormap's entry count.
    virtual DeviceCaps GetDeviceCaps(WindowHandle window) = 0;
    // The colours the display currently maps pixels first .. first + count - 1 to; fewer
    // when the palette ends sooner, none on a display without a palette.
    virtual QList<QRgb> GetSystemPaletteEntries(WindowHandle window, int first, int count) = 0;
    // Copies width x height pixels at (left, top) of the window (the whole window with its
    // frame, or its client area when clientArea is true) into a new image. On a palette
    // display the result is Format_Indexed8 holding the pixel indices, without colours.
    virtual QImage BitBlt(WindowHandle window, bool clientArea, int left, int top, int width,
                          int height) = 0;
    // The whole screen in device pixels: every monitor, as far as the desktop reaches.
    // By default Qt's screens tell; a grabber with a display of its own asks it.
    virtual QSize DesktopSize();
    // The whole desktop as one picture, with where each output lies in it (its layout),
    // also where the program has not started Qt's GUI side (the command line). By default
    // the desktop window's grab at DesktopSize(), its one output in device pixels; a grabber
    // handed whole pictures gives them as they come.
    virtual PictureObject GrabDesktop();
    // Returns once every request sent so far (a hide, a move) has reached the server.
    virtual void Sync() = 0;
    // Readies the memory of the first whole-screen grab in the background, so that grab
    // does not wait for it. Meant for once the program's window is on the screen: the
    // display server does part of the work, ahead of drawing anything asked after it.
    // Nothing to do for most grabbers.
    virtual void ReadyFirstGrab() {}
    // Which backend takes the next picture, for messages and tests: "x11-shm",
    // "x11-get-image", "qt", "portal", "kwin-screenshot2", "wlr-screencopy" or
    // "ext-image-copy-capture".
    virtual QString BackendName() const = 0;
};

// A grabber of a screen without a palette whose desktop is window 0.
class TrueColourScreenGrabber : public ScreenGrabber {
public:
    WindowHandle GetDesktopWindow() override { return 0; }
    DeviceCaps GetDeviceCaps(WindowHandle) override { return {false, 0}; }
    QList<QRgb> GetSystemPaletteEntries(WindowHandle, int, int) override { return {}; }
};

// ScreenCopy: the compositor's own screen copy on a connection of the program's own
// (ext-image-copy-capture-v1, else wlroots' screencopy).
enum class GrabBackend { Automatic, X11Shm, X11GetImage, Qt, Portal, ScreenCopy };

// Automatic picks, in a Wayland session, the compositor's own screen copy where it offers
// one (asked once a process) and the screenshot portal where it does not; elsewhere X11
// with shared memory when Qt runs on xcb and the server offers MIT-SHM, plain get-image
// when it does not, and Qt's screen grab where no X server is reachable. MORROWICK_GRAB
// set to "portal", "qt" or "x11" makes Automatic take that one (x11 only where Qt runs on
// xcb). Tests and benchmarks may force a backend; a forced backend that cannot work here
// throws PlatformError.
std::unique_ptr<ScreenGrabber> makeScreenGrabber(GrabBackend backend = GrabBackend::Automatic);

// What Automatic takes the pictures with here: the one decision, made each time from the
// session and MORROWICK_GRAB as they are then.
enum class GrabChoice {
    NativeDisplay,      // X11 (shared memory, else get-image), else Qt's grab
    Qt,                 // Qt's own screen grab
    CompositorCopy,     // the compositor's own screen copy (wlroots desktops)
    DesktopScreenshot,  // KWin's screenshot interface where it serves us, else the portal
    ScreenshotPortal,   // the desktop's screenshot portal alone
};
GrabChoice chosenGrab();
// Whether the choice takes its pictures on a connection of its own, needing none of Qt's
// GUI side when the program shows no window.
bool grabsWithoutQt(GrabChoice choice);

// A grabber with a connection of its own to another X display.
std::unique_ptr<ScreenGrabber> makeScreenGrabberForDisplay(
    const QByteArray& displayName, GrabBackend backend = GrabBackend::Automatic);

}  // namespace platform
