#pragma once

#include <QApplication>

#include "capture/frmCaptureRectangle.h"

namespace testing_support {

// The rectangle capture's frozen screen while it is shown.
inline capture::frmCaptureRectangle* shownOverlay() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<capture::frmCaptureRectangle*>(widget))
            if (overlay->isVisible()) return overlay;
    return nullptr;
}

}  // namespace testing_support
