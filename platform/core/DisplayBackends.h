#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/DesktopWindowKinds.h"

// The services a native display backend gives, each as a plain interface with one factory.
// The build compiles either the X11 factories (x11/X11DisplayBackends.cpp) or ones that
// offer no backend (core/NoDisplayBackends.cpp); callers fall back to Qt where they get none.
// Backends of the display Qt draws on exist only where Qt draws on X11.
namespace platform {

// The window manager's frame around the program's top-level windows.
class WindowFrameBackend {
public:
    virtual ~WindowFrameBackend() = default;
    virtual std::optional<QMargins> extents(WId window, bool askEstimate) = 0;
    // Runs hide and returns once the window has left the screen.
    virtual void hideAndWait(WId window, const std::function<void()>& hide) = 0;
};
// The one instance of this process; nullptr where there is none or its server has gone.
WindowFrameBackend* windowFrameBackend();

// The monitors of the screen in device pixels.
struct MonitorLayout {
    QList<QRect> monitors;
    int primary = -1;  // the index of the monitor marked primary; -1 when none is
    QPoint pointer;    // where the pointer stands on the screen
};
class MonitorLayoutBackend {
public:
    virtual ~MonitorLayoutBackend() = default;
    // nullopt where the display tells no monitors of its own.
    virtual std::optional<MonitorLayout> layout() = 0;
};
std::unique_ptr<MonitorLayoutBackend> makeMonitorLayoutBackend();

class DesktopWindowsBackend {
public:
    virtual ~DesktopWindowsBackend() = default;
    virtual std::vector<DesktopWindow> find(DesktopWindowKind kind) = 0;
    virtual void show(DesktopWindowKind kind, bool visible) = 0;
};
std::unique_ptr<DesktopWindowsBackend> makeDesktopWindowsBackend();

class DesktopBackgroundBackend {
public:
    virtual ~DesktopBackgroundBackend() = default;
    // False where the image does not suit the screen or the display cannot be reached.
    virtual bool show(const QImage& image) = 0;
};
std::unique_ptr<DesktopBackgroundBackend> makeDesktopBackgroundBackend();
// For a display of its own, named as in DISPLAY.
std::unique_ptr<DesktopBackgroundBackend> makeDesktopBackgroundBackend(
    const QByteArray& displayName);

class RootWindowBackend {
public:
    virtual ~RootWindowBackend() = default;
    // The whole screen in device pixels as the server has it now.
    virtual std::optional<QSize> size() = 0;
};
std::unique_ptr<RootWindowBackend> makeRootWindowBackend();

class ClipboardManagerBackend {
public:
    virtual ~ClipboardManagerBackend() = default;
    // Asks the clipboard manager, where one runs, to save these types of the clipboard this
    // program owns, and waits for its answer at most the timeout in an event loop, in which
    // Qt goes on serving the manager's requests for the data. True once the manager has
    // agreed and owns the clipboard, offering at least the required type; false where no
    // manager runs, it refuses or it does not answer in time. Throws PlatformError.
    virtual bool handOver(const QStringList& types, const QString& required,
                          std::chrono::milliseconds timeout) = 0;
    // The window that owns the clipboard now as the display server sees it, 0 for none.
    // Throws PlatformError.
    virtual quint32 clipboardOwner() = 0;
};
std::unique_ptr<ClipboardManagerBackend> makeClipboardManagerBackend();

// The window the user works in, as the window manager tells it.
class ActiveWindowBackend {
public:
    virtual ~ActiveWindowBackend() = default;
    // The active window with the frame its manager draws, in the screen's device pixels;
    // nullopt where no manager tells an active window or it is not on the screen. Throws
    // PlatformError where the display fails.
    virtual std::optional<QRect> frameOnScreen() = 0;
};
// For a display of its own, named as in DISPLAY; throws PlatformError where it cannot be
// opened or this build has no backend.
std::unique_ptr<ActiveWindowBackend> makeActiveWindowBackend(const QByteArray& displayName);

// Asked before and as Qt opens its display; there is always one.
class DisplayProbe {
public:
    virtual ~DisplayProbe() = default;
    // Whether a display server answers at the name (empty: none named).
    virtual bool serverAnswers(const QByteArray& displayName) = 0;
    // The kind of screen Qt draws on ("8-bit PseudoColor") when Qt cannot paint windows
    // there; nothing when it can.
    virtual std::optional<QString> screenQtCannotPaint() = 0;
};
std::unique_ptr<DisplayProbe> makeDisplayProbe();

}  // namespace platform
