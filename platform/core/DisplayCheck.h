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

// The line for a display whose X server has gone since the program started, or nothing
// while it answers.
std::optional<QString> lostDisplay();

// While it lives, a fatal error of Qt's on an X display that has stopped answering ends
// the program with lostDisplay's line and status 1, not with an abort and a core dump:
// the X server can go away while Qt opens it. The arguments count as for
// unreachableDisplay.
class DisplayLossGuard {
public:
    DisplayLossGuard(int argc, char** argv);
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

}  // namespace platform
