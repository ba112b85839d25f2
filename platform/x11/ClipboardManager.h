#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

// The clipboard manager's hand-over (ICCCM and freedesktop): a conversion of the
// CLIPBOARD_MANAGER selection to SAVE_TARGETS, the types to save listed in the property
// on the requesting window. Made on Qt's connection, whose events this process reads.
class X11ClipboardManager final : public ClipboardManagerBackend {
public:
    bool handOver(const QStringList& types, const QString& required,
                  std::chrono::milliseconds timeout) override;
    quint32 clipboardOwner() override;
};

}  // namespace platform::x11
