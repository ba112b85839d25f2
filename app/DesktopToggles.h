#pragma once

namespace app {

// Takes the desktop icons and then the panels off the screen, or puts back, in the same
// order, those that a Hide of any copy took off. The program remembers nothing between the
// two (the windows carry the mark); a step that fails is skipped and the next one runs,
// without a word.
void HideDesktopIconsAndTaskbar();
void ShowDesktopIconsAndTaskbar();

}  // namespace app
