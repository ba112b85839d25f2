#include "platform/core/DisplayBackends.h"
#include "platform/core/PlatformError.h"

// A build without a native display backend: every service falls back to what Qt offers.
namespace platform {

namespace {

class NameOnlyDisplayProbe final : public DisplayProbe {
public:
    // Without a way to ask, a named display is taken to answer and Qt to report otherwise.
    bool serverAnswers(const QByteArray& displayName) override { return !displayName.isEmpty(); }
    std::optional<QString> screenQtCannotPaint() override { return std::nullopt; }
};

}  // namespace

WindowFrameBackend* windowFrameBackend() { return nullptr; }

std::unique_ptr<MonitorLayoutBackend> makeMonitorLayoutBackend() { return nullptr; }

std::unique_ptr<DesktopWindowsBackend> makeDesktopWindowsBackend() { return nullptr; }

std::unique_ptr<DesktopBackgroundBackend> makeDesktopBackgroundBackend() { return nullptr; }

std::unique_ptr<DesktopBackgroundBackend> makeDesktopBackgroundBackend(const QByteArray&) {
    return nullptr;
}

std::unique_ptr<RootWindowBackend> makeRootWindowBackend() { return nullptr; }

std::unique_ptr<ClipboardManagerBackend> makeClipboardManagerBackend() { return nullptr; }

std::unique_ptr<ActiveWindowBackend> makeActiveWindowBackend(const QByteArray&) {
    throw PlatformError("No X server to ask for the active window");
}

std::unique_ptr<DisplayProbe> makeDisplayProbe() {
    return std::make_unique<NameOnlyDisplayProbe>();
}

}  // namespace platform
