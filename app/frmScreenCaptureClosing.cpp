// The main window's close logic: what it stores for the next start, and the desktop's
// panels put back.
#include <QCloseEvent>

#include "app/DesktopToggles.h"
#include "app/StoredPlacement.h"
#include "app/frmScreenCapture.h"
#include "platform/core/FailureKinds.h"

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
    platform::runEachStep([] { SaveNextInstanceNumber(1); },
                          [this] {
                              if (windowState() == platform::WindowState::Normal)
                                  SavePlacement(Left(), Top(), Width(), Height());
                          },
                          [] { ShowDesktopIconsAndTaskbar(); });
}

}  // namespace app
