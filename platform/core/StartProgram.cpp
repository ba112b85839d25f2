/*
 * Starts a detached program through Qt and raises PlatformError, naming the file, when Qt reports
 * that it did not start.
 */
#include "platform/core/StartProgram.h"

#include <QProcess>

#include "platform/core/PlatformError.h"

namespace platform {

void StartProgram(const QString& file, const QStringList& arguments,
                  const QString& workingDirectory) {
    if (!QProcess::startDetached(file, arguments, workingDirectory))
        throw PlatformError("Cannot start " + file.toStdString());
}

}  // namespace platform
