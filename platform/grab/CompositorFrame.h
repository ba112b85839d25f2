#pragma once

namespace platform {

// Returns once the compositor has had every change to this program's windows and has
// drawn the screen once more since, so a window hidden just before is off the screen.
void waitForCompositorFrame();

// Whether the program has windows the compositor must take off the screen before a grab;
// a grab from the command line has none.
bool programHasWindows();

}  // namespace platform
