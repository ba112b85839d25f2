#pragma once

namespace platform::x11 {

// Whether a clipboard manager owns the CLIPBOARD_MANAGER selection on Qt's display; Qt
// hands the clipboard to it (a SAVE_TARGETS request) when its display connection closes.
bool clipboardManagerRuns();

}  // namespace platform::x11
