#pragma once

#include <QByteArray>
#include <memory>

#include "platform/grab/ScreenGrabber.h"

// The grab of the native display system, where the build has one (x11/X11DisplayBackends.cpp),
// else none (grab/NoNativeScreenGrabber.cpp).
namespace platform {

// backend is Automatic, X11Shm or X11GetImage; nullptr where Qt draws on no X server.
std::unique_ptr<ScreenGrabber> makeNativeScreenGrabber(GrabBackend backend);
// Throws PlatformError where the display cannot be opened or this build has no backend.
std::unique_ptr<ScreenGrabber> makeNativeScreenGrabberForDisplay(const QByteArray& displayName,
                                                                 GrabBackend backend);

}  // namespace platform
