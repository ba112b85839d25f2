#include "platform/core/EventPump.h"

#include <QCoreApplication>

namespace platform {

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void chooseEventDispatcher() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

}  // namespace platform
