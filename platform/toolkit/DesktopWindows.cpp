/*
 * Passes each request to a backend made for that one call, so nothing is kept here; a null backend
 * gives an empty list or no action.
 */
#include "platform/toolkit/DesktopWindows.h"

#include "platform/core/DisplayBackends.h"

namespace platform {

std::vector<DesktopWindow> FindDesktopWindows(DesktopWindowKind kind) {
    const auto backend = makeDesktopWindowsBackend();
    return backend ? backend->find(kind) : std::vector<DesktopWindow>();
}

void ShowDesktopWindows(DesktopWindowKind kind, bool visible) {
    if (const auto backend = makeDesktopWindowsBackend()) backend->show(kind, visible);
}

}  // namespace platform
