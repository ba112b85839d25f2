#pragma once

// Which display system this program meets, each question answered by one rule here so
// every part of the platform layer asks the same way.
namespace platform {

enum class WindowSystem { X11, Wayland, Other };

// Whether the desktop session is a Wayland one: WAYLAND_DISPLAY is set, or
// XDG_SESSION_TYPE is "wayland". Programs under XWayland are in it too.
bool inWaylandSession();

// The window system Qt draws this program's windows on. Once the QGuiApplication exists,
// the one its platform plugin is for; before that, the one Qt will pick: the "-platform"
// argument among argv, else QT_QPA_PLATFORM, else Wayland in a Wayland session and X11
// elsewhere. Platform names starting "xcb" are X11, those starting "wayland" Wayland.
WindowSystem qtWindowSystem(int argc = 0, char** argv = nullptr);

// Whether this program may set where its top-level windows stand. A native Wayland
// client may not: the compositor places them and does not tell where.
bool windowsCanBePlaced();

}  // namespace platform
