#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace testing_support {

QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    QDeadlineTimer deadline(bound);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace testing_support
