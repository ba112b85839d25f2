#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts a program directly, never through a shell: the path names the program file (a
// bare name is looked up along PATH), each argument reaches it as given, and it runs on
// its own, outliving this program. An empty working folder keeps the current one.
// Raises PlatformError when the program cannot be started.
void startProgram(const QString& programPath, const QStringList& arguments = {},
                  const QString& workingFolder = {});

}  // namespace platform
