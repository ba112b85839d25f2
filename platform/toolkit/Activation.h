#pragma once

class QWindow;

namespace platform {

// Which of the program's own forms was active last. A form's Activate means it became
// the active one among them (its first show, or after another of them was active, or
// after it was hidden); the desktop handing the focus to another program and back is no
// change among them and raises nothing.
namespace OwnWindowActivation {

// Records that the window became active; returns whether that is a change among the
// program's own windows.
bool becameActive(QWindow* window);

// A window the program hides is active among its own windows no longer.
void hidden(QWindow* window);

}  // namespace OwnWindowActivation

}  // namespace platform
