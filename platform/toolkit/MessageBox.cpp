/*
 * Shows a modal message box unless an installed test answerer takes the message first.
 */
#include "platform/toolkit/MessageBox.h"

#include <QMessageBox>

#include "platform/core/App.h"
#include "platform/core/FailureKinds.h"
#include "platform/toolkit/ModalSeam.h"

namespace platform {

namespace {
QMessageBox::Icon toQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::None:
            // Leaves the switch for the NoIcon return below, which also serves a value outside the
            // enum.
            break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

void MsgBox(const QString& text, MsgIcon icon, const QString& title) {
    const QString shownTitle = title.isEmpty() ? App::Title() : title;
    // The title is settled before this call, so an answerer sees the same title a person would.
    // Once answered, no QMessageBox is created.
    if (ModalSeam::answerMessageBox({text, icon, shownTitle})) return;
    QMessageBox box(toQtIcon(icon), shownTitle, text, QMessageBox::Ok);
    box.exec();
}

void showFailureMessage(const QString& text) { MsgBox(text); }

}  // namespace platform
