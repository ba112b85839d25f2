/*
 * Launches a detached program through Qt and turns a failed launch into a PlatformError.
 */
#include "platform/core/ProgramStarter.h"

#include <QProcess>

#include "platform/core/PlatformError.h"

namespace platform {

void startProgram(const QString& programPath, const QStringList& arguments,
                  const QString& workingFolder) {
    // An empty path fails before Qt is asked.
    if (programPath.isEmpty() || !QProcess::startDetached(programPath, arguments, workingFolder))
        throw PlatformError("Can't start the program " + programPath.toStdString());
}

}  // namespace platform
