#include "platform/toolkit/Activation.h"

#include <QPointer>
#include <QWindow>

namespace platform::OwnWindowActivation {

namespace {

QPointer<QWindow>& lastActive() {
    // Only forms report here: a message box or a file dialog taking the focus for a while
    // is no change among the program's own windows.
    static QPointer<QWindow> window;
    return window;
}

}  // namespace

bool becameActive(QWindow* window) {
    QPointer<QWindow>& last = lastActive();
    const bool changed = last != window;
    last = window;
    return changed;
}

void hidden(QWindow* window) {
    QPointer<QWindow>& last = lastActive();
    if (last == window) last = nullptr;
}

}  // namespace platform::OwnWindowActivation
