#include "platform/core/PlatformError.h"
#include "platform/wayland/ScreenCopyGrabber.h"

// A build without libwayland-client, wayland-scanner or wayland-protocols.
namespace platform::wayland {

bool screenCopyOffered() { return false; }

std::unique_ptr<ScreenGrabber> makeScreenCopyGrabber() { return nullptr; }

PictureObject copyDesktop() { throw PlatformError("this build has no screen copy"); }

}  // namespace platform::wayland
