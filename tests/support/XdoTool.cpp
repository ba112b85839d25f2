/*
 * Runs the tool as a child process and blocks until it ends or ten seconds pass.
 */
#include "XdoTool.h"

#include <QProcess>

namespace testing_support {

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        // Waits for the killed child to end before its QProcess is destroyed.
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace testing_support
