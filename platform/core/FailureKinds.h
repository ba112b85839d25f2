#pragma once

#include <QString>
#include <concepts>
#include <utility>

#include "platform/core/PlatformError.h"

// The handlers of this program use one of four ways to deal with a failing step.
// These helpers name them, so a handler shows its kind at a glance:
//   skipOnFailure      - abandon the failing step and go on with the next one;
//   endSilentlyOnFailure - stop the routine at the first failing step, say nothing;
//   endInMessageOnFailure - stop at the first failing step and show a fixed message;
//   (no helper)         - the failure propagates to the caller; at the event loop,
//                         eventHandler() ends the handler there without a word.
namespace platform {

// Runs one step; a PlatformError abandons only this step. Returns whether it ran through.
template <std::invocable Step>
bool skipOnFailure(Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

// Runs each step in turn; a failing step is abandoned and the next one runs.
template <std::invocable... Steps>
void runEachStep(Steps&&... steps) {
    (skipOnFailure(std::forward<Steps>(steps)), ...);
}

// Runs the whole routine; the first failing step ends it without a word.
template <std::invocable Routine>
bool endSilentlyOnFailure(Routine&& routine) {
    return skipOnFailure(std::forward<Routine>(routine));
}

void showFailureMessage(const QString& text);

// Runs the whole routine; the first failing step ends it in a fixed message.
template <std::invocable Routine>
bool endInMessageOnFailure(const QString& message, Routine&& routine) {
    if (skipOnFailure(std::forward<Routine>(routine))) return true;
    showFailureMessage(message);
    return false;
}

// Wraps a handler connected to a toolkit event. A failure the handler leaves unhandled
// ends it at the failing step; it must not unwind into Qt's event loop.
template <std::invocable Handler>
auto eventHandler(Handler handler) {
    return [handler = std::move(handler)]() mutable { skipOnFailure(handler); };
}

}  // namespace platform
