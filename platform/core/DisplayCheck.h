#pragma once

#include <QString>
#include <optional>

namespace platform {

// Why the program cannot show its windows, as one line for the user, or nothing when
// the display it would use answers. Asked before Qt starts, which on a missing display
// aborts with advice that does not help. Displays other than X (Wayland, offscreen) are
// left to Qt. "-display NAME" and "-platform NAME" among the arguments count, as for Qt.
std::optional<QString> unreachableDisplay(int argc, char** argv);

}  // namespace platform
