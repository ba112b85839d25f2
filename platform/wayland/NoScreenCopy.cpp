#include "platform/core/PlatformError.h"
#include "platform/wayland/ScreenCopy.h"

// A build without libwayland-client, wayland-scanner or wayland-protocols.
namespace platform::wayland {

std::optional<ScreenCopyProtocol> offeredScreenCopyProtocol(std::chrono::milliseconds) {
    return std::nullopt;
}

PictureObject copyScreen(ScreenCopyProtocol, std::chrono::milliseconds) {
    throw PlatformError("this build has no screen copy");
}

}  // namespace platform::wayland
