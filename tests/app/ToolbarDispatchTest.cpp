#include <gtest/gtest.h>

#include "app/ToolbarDispatch.h"

using app::commandForKey;
using app::ToolbarCommand;

TEST(ToolbarDispatchTest, EveryKeyRunsItsCommandAndNearMissesRunNothing) {
    const struct {
        const char* key;
        ToolbarCommand expected;
    } cases[] = {
        {"Exit", ToolbarCommand::Exit},
        {"Open", ToolbarCommand::Open},
        {"SaveIt", ToolbarCommand::SaveAs},
        {"Capture1", ToolbarCommand::CaptureRectangle},
        {"Capture2", ToolbarCommand::CaptureFullScreen},
        {"Copy", ToolbarCommand::Copy},
        {"Print", ToolbarCommand::Print},
        {"Crop", ToolbarCommand::Crop},
        {"Show", ToolbarCommand::ShowDesktop},
        {"Hide", ToolbarCommand::HideDesktop},
        {"About", ToolbarCommand::About},
        // Case, blanks and partial keys never match.
        {"exit", ToolbarCommand::None},
        {"ABOUT", ToolbarCommand::None},
        {"Capture2 ", ToolbarCommand::None},
        {" Open", ToolbarCommand::None},
        {"Capture", ToolbarCommand::None},
        {"Save", ToolbarCommand::None},
        {"", ToolbarCommand::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandForKey(QString::fromLatin1(c.key)), c.expected) << "key '" << c.key << "'";
}
