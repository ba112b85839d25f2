#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts a program directly from its file with the given arguments and working folder,
// never through a shell, detached so that it outlives this one. Raises PlatformError when
// it cannot be started.
void StartProgram(const QString& file, const QStringList& arguments,
                  const QString& workingDirectory);

}  // namespace platform
