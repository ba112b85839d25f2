/*
 * Both public calls go through one helper, false to hide and true to show, which keeps the order
 * of icons and then taskbar the same both ways.
 */
#include "app/DesktopToggles.h"

#include "platform/core/FailureKinds.h"
#include "platform/toolkit/DesktopWindows.h"

namespace app {

using platform::DesktopWindowKind;

namespace {

void showDesktopIconsAndTaskbar(bool visible) {
    platform::runEachStep(
        [&] { platform::ShowDesktopWindows(DesktopWindowKind::DesktopIcons, visible); },
        [&] { platform::ShowDesktopWindows(DesktopWindowKind::Taskbar, visible); });
}

}  // namespace

void HideDesktopIconsAndTaskbar() { showDesktopIconsAndTaskbar(false); }
void ShowDesktopIconsAndTaskbar() { showDesktopIconsAndTaskbar(true); }

}  // namespace app
