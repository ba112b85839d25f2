#include "platform/core/PlatformError.h"
#include "platform/grab/NativeScreenGrabber.h"

// A build without a native display backend: Qt's grab stands in.
namespace platform {

std::unique_ptr<ScreenGrabber> makeNativeScreenGrabber(GrabBackend) { return nullptr; }

std::unique_ptr<ScreenGrabber> makeNativeScreenGrabberForDisplay(const QByteArray&, GrabBackend) {
    throw PlatformError("No X server to grab the screen from");
}

}  // namespace platform
