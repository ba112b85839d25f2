/*
 * Runs pending Qt events, and holds QT_NO_GLIB in the environment only while Qt picks its
 * dispatcher.
 */
#include "platform/core/EventPump.h"

#include <QCoreApplication>

namespace platform {

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

namespace {

bool dispatcherChosenHere = false;

}  // namespace

void chooseEventDispatcher() {
    if (qEnvironmentVariableIsSet("QT_NO_GLIB")) return;
    qputenv("QT_NO_GLIB", "1");
    dispatcherChosenHere = true;
}

void keepDispatcherChoiceToThisProcess() {
    // A value the user set stays, since only one set here is removed.
    if (!dispatcherChosenHere) return;
    qunsetenv("QT_NO_GLIB");
    dispatcherChosenHere = false;
}

}  // namespace platform
