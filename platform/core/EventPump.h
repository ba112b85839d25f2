#pragma once

namespace platform {

// One pass of the event queue: every pending event is processed, painting included,
// and the call returns without waiting for more.
void DoEvents();

// Picks the event dispatcher; call before the QApplication is made. Qt's own dispatcher
// makes a pass cheaper than glib's, and the capture command makes 20001 of them.
// QT_NO_GLIB set but empty keeps glib's.
void chooseEventDispatcher();
// Once the application object has its dispatcher: the programs it starts (copies of
// itself, the browser, the system information tool) get the environment as it was.
void keepDispatcherChoiceToThisProcess();

}  // namespace platform
