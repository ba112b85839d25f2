#pragma once

#include <QObject>
#include <functional>

namespace platform {

// Turns SIGTERM and SIGHUP into a call of the handler from the event loop, so a program
// asked to end (by the session ending or by kill) closes in order. Install once, after
// the application object exists; the handler lives as long as the context.
void OnTerminationRequest(QObject* context, std::function<void()> handler);

// How many termination signals have come so far. A blocking wait of the window thread
// ends early once it changes, so the request is handled at once.
unsigned terminationRequestCount();

}  // namespace platform
