#pragma once

namespace app {

// Takes the desktop icons and then the panels off the screen, or puts them back in the
// same order. Nothing is remembered between the two; a step that fails is skipped and the
// next one runs, without a word.
void HideDesktopIconsAndTaskbar();
void ShowDesktopIconsAndTaskbar();

}  // namespace app
