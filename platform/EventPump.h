#pragma once

namespace platform {

// One pass of the event queue: every pending event is processed, painting included,
// and the call returns without waiting for more.
void DoEvents();

}  // namespace platform
