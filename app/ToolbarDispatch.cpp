/*
 * Maps a toolbar button's key to its command through one fixed table, searched from the top.
 */
#include "ToolbarDispatch.h"

#include <array>
#include <utility>

namespace app {

ToolbarCommand commandForKey(const QString& key) {
    // Built on the first call and kept for later ones. The size must follow the rows: an extra row
    // fails to compile, a missing one leaves an empty key paired with None.
    static const std::array<std::pair<QLatin1StringView, ToolbarCommand>, 11> keys{{
        {QLatin1StringView("Exit"), ToolbarCommand::Exit},
        {QLatin1StringView("Open"), ToolbarCommand::Open},
        {QLatin1StringView("SaveIt"), ToolbarCommand::SaveAs},
        {QLatin1StringView("Capture1"), ToolbarCommand::CaptureRectangle},
        {QLatin1StringView("Capture2"), ToolbarCommand::CaptureFullScreen},
        {QLatin1StringView("Copy"), ToolbarCommand::Copy},
        {QLatin1StringView("Print"), ToolbarCommand::Print},
        {QLatin1StringView("Crop"), ToolbarCommand::Crop},
        {QLatin1StringView("Show"), ToolbarCommand::ShowDesktop},
        {QLatin1StringView("Hide"), ToolbarCommand::HideDesktop},
        {QLatin1StringView("About"), ToolbarCommand::About},
    }};
    // "Capture2" passes four rows and stops at the fifth, giving CaptureFullScreen.
    for (const auto& [known, command] : keys)
        if (key == known) return command;
    return ToolbarCommand::None;
}

}  // namespace app
