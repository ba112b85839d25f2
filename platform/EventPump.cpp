/*
 * Hands pending events to Qt, user input included, so handlers may run before DoEvents returns.
 */
#include "EventPump.h"

#include <QCoreApplication>

namespace platform {

void DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace platform
