#pragma once

#include <QImage>
#include <chrono>

namespace platform {

// Whether KWin's own screenshot interface (org.kde.KWin.ScreenShot2 on the session bus,
// version 3 or later for the whole workspace) is there for this program: asked of the bus
// once a process, and no longer after KWin has refused the program.
bool kwinScreenShotUsable();

// KWin's picture of the whole workspace, every output in device pixels, without the
// pointer, its raw pixels read from a pipe within the bound. Opaque: what no output covers
// is black, as in the portal's picture. Throws PlatformError when KWin refuses, fails or
// takes longer than the bound, or hands over anything but whole 32-bit pixels; after a
// refusal, or where the interface is missing, kwinScreenShotUsable() is false from then on.
// KWin serves only programs whose desktop file lists org.kde.KWin.ScreenShot2 under
// X-KDE-DBUS-Restricted-Interfaces, its Exec naming the program's file by its full path.
QImage takeKWinScreenShot(std::chrono::milliseconds bound = std::chrono::seconds(10));

}  // namespace platform
