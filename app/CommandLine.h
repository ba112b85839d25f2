#pragma once

#include "platform/core/StandardStreams.h"

namespace app {

// Exit statuses of the command line.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;  // the screen was not grabbed or the picture not written
constexpr int kExitUsage = 2;   // an unknown option or a bad value

// The command line, for scripts and key bindings: grabs the whole screen, a region the
// user drags on the frozen screen, the last such region or the active window into a file
// or onto the clipboard without showing the main window, or prints the help or the
// version. main() hands over here whenever there are arguments; without any, the main
// window opens as always. Of the settings only the last region is read and written.
// Returns the exit status.
// `closed` says which standard streams the program was started without (see
// platform/core/StandardStreams.h).
int runCommandLine(int argc, char** argv, const platform::ClosedStandardStreams& closed = {});

}  // namespace app
