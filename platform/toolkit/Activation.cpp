#include "platform/toolkit/Activation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace platform::OwnWindowActivation {

namespace {

QPointer<QWindow>& lastActive() {
    static QPointer<QWindow> window;
    // Windows that are not forms (message boxes, file dialogs) count too. The signal comes
    // after the activated window's own activation event, which therefore still sees the
    // window that was active before. Losing the focus to another program reports no window
    // and changes nothing, as does a stale focus report for a window hidden meanwhile.
    static const bool following = [] {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp,
                         [](QWindow* focused) {
                             if (focused && focused->isVisible()) window = focused;
                         });
        return true;
    }();
    (void)following;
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
