/*
 * Waiting here keeps Qt's event loop turning, so conditions that depend on events can come true.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace testing_support {

QString configHome() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    QDeadlineTimer deadline(bound);
    // The condition is tested before the deadline, so it gets one check even with a bound of zero.
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString writeScript(const QString& path, const QByteArray& body) {
    QFile script(path);
    if (script.open(QIODevice::WriteOnly)) script.write(body);
    // Closed before anyone runs it, as Linux refuses to execute a file still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray waitForFileContents(const QString& path) {
    if (!waitFor([&] { return QFile::exists(path); })) return {};
    QFile written(path);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

}  // namespace testing_support
