#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

// Whether a clipboard manager owns the CLIPBOARD_MANAGER selection on Qt's display; Qt
// hands the clipboard to it (a SAVE_TARGETS request) when its display connection closes.
class X11ClipboardManager final : public ClipboardManagerBackend {
public:
    bool runs() override;
};

}  // namespace platform::x11
