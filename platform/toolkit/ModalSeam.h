#pragma once

#include <QString>
#include <functional>

#include "platform/toolkit/MessageBox.h"

class QDialog;

// Lets tests answer modal dialogs and message boxes without a person. Production code
// never installs anything here; with nothing installed, dialogs run modally as usual.
namespace platform::ModalSeam {

struct ShownMessage {
    QString text;
    MsgIcon icon;
    QString title;
};

// Called instead of showing a message box.
void scriptMessageBoxes(std::function<void(const ShownMessage&)> answer);
// Called with a modal dialog instead of running its event loop; the dialog is shown.
void scriptDialogs(std::function<void(QDialog&)> answer);
void reset();

// Used by the layer itself.
bool answerMessageBox(const ShownMessage& message);
bool answerDialog(QDialog& dialog);

}  // namespace platform::ModalSeam
