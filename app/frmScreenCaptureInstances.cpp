// The main window's close logic and New Window: what it stores for the next start and
// for the copies it starts.
#include <QCloseEvent>

#include "app/DesktopToggles.h"
#include "app/InstanceLauncher.h"
#include "app/WindowPlacement.h"
#include "app/frmScreenCapture.h"
#include "platform/core/FailureKinds.h"
#include "platform/core/Rounding.h"

namespace app {

void frmScreenCapture::closeEvent(QCloseEvent* event) {
    QueryUnload();
    Form::closeEvent(event);
}

void frmScreenCapture::QueryUnload() {
    // Exit, the close box, the window manager and the session's end can all ask; the
    // first one does the work. The close is never cancelled, and a failing step must
    // not keep the desktop's panels hidden.
    if (m_closeLogicRan) return;
    m_closeLogicRan = true;
    platform::runEachStep(
        [] { SaveNextInstanceNumber(1); },
        [this] {
            if (windowState() == platform::WindowState::Normal)
                SavePlacement(Left(), Top(), Width(), Height());
        },
        [] { ShowDesktopIconsAndTaskbar(); });
}

void frmScreenCapture::mnuNewWindow_Click() {
    setCaption(InstanceCaption(InstanceNumber));
    InstanceNumber = platform::toLong(double(InstanceNumber) + 1);
    // A copy that cannot be started changes nothing else.
    platform::skipOnFailure([] { StartFurtherCopy(); });
    const std::int32_t right = platform::toLong(double(InstanceNumber) * 500);
    const std::int32_t down = platform::toLong(double(InstanceNumber) * 400);
    // A maximized or minimized window stays where it is; the number is still handed on.
    platform::skipOnFailure([&] { Move(Left() + float(right), Top() + float(down)); });
    if (InstanceNumber == 10) InstanceNumber = 1;
    SaveNextInstanceNumber(InstanceNumber);
}

}  // namespace app
