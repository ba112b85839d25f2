#pragma once

#include <QString>

namespace app {

// The commands a toolbar button can run, found by the button's key.
enum class ToolbarCommand { None, Exit, Open, SaveAs, CaptureRectangle, CaptureFullScreen, Copy,
                            Print, Crop, ShowDesktop, HideDesktop, About };

// Compares the key with each known key in turn, exactly and case-sensitively; the first
// equal one decides. A key equal to none of them (the empty key included) runs nothing.
ToolbarCommand commandForKey(const QString& key);

}  // namespace app
