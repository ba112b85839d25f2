#pragma once

#include "platform/core/DisplayBackends.h"

namespace platform::x11 {

// Asks the X server itself; the screen Qt cannot paint is nothing where Qt does not run
// on xcb.
class XcbDisplayProbe final : public DisplayProbe {
public:
    bool serverAnswers(const QByteArray& displayName) override;
    std::optional<QString> screenQtCannotPaint() override;
};

}  // namespace platform::x11
