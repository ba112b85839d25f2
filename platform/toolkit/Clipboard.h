#pragma once

#include <QString>
#include <optional>

#include "platform/core/PictureObject.h"

// The desktop clipboard (on X11 the CLIPBOARD selection).
namespace platform::Clipboard {

// Empties the clipboard.
void Clear();
// Puts the picture on the clipboard as a bitmap, offered as PNG and BMP.
void SetData(const PictureObject& picture);

// Call once the program's last window has gone, while the application object still
// exists. A clipboard dies with the program that owns it, so when this program still
// owns it the picture is handed on. On X11: to the clipboard manager where one runs and
// takes it, PNG included, in time; otherwise to a small process of this same executable
// that serves it until another program takes the clipboard. On Wayland, also under
// XWayland: to wl-copy, as PNG.
// Returns the id of the process started to take it over, once it has.
std::optional<qint64> keepAfterExit();

// For a program that ends right after: puts the picture on the clipboard so that it stays
// there once the program has gone. In a Wayland session, also under XWayland, it goes
// straight to wl-copy, as PNG; elsewhere (and under XWayland when wl-copy fails) as
// SetData, then keepAfterExit. False on Wayland when wl-copy could not take it, where
// nothing else could keep it.
bool SetDataKeptAfterExit(const PictureObject& picture);

// The serving process: main() hands its arguments here first; when they ask for the
// serving mode this returns the exit code after serving, otherwise nothing.
std::optional<int> serveIfAsked(int argc, char** argv);

}  // namespace platform::Clipboard
