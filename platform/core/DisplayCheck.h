#pragma once

#include <QString>
#include <optional>

namespace platform {

// Why the program cannot show its windows, as one line for the user, or nothing when
// the display it would use answers. Asked before Qt starts, which on a missing display
// aborts with advice that does not help. Displays other than X (Wayland, offscreen) are
// left to Qt. "-display NAME" and "-platform NAME" among the arguments count, as for Qt.
std::optional<QString> unreachableDisplay(int argc, char** argv);

// Why Qt cannot draw this program's windows on the display it has opened, as one line
// for the user, or nothing when it can. On a colormap screen (8-bit PseudoColor) Qt has no
// paint engine, and the windows would stay empty.
std::optional<QString> undrawableDisplay();

}  // namespace platform
