#pragma once

namespace app {

// Starts a further copy of the program: the file "Morrowick" in the running program's own
// folder, with no arguments and that folder as its working directory. Raises
// PlatformError when it cannot be started.
void StartFurtherCopy();

}  // namespace app
