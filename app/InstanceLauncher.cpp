#include "app/InstanceLauncher.h"

#include <QDir>

#include "platform/core/App.h"
#include "platform/core/StartProgram.h"

namespace app {

void StartFurtherCopy() {
    // Always this fixed name, not the running file's, which may have been renamed.
    const QString folder = platform::App::Path();
    platform::StartProgram(QDir(folder).filePath(QStringLiteral("Morrowick")), {}, folder);
}

}  // namespace app
