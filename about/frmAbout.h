#pragma once

#include <QDialog>

#include "platform/toolkit/Form.h"

class QPushButton;

namespace about {

// The About dialog, shown modally by the main window.
class frmAbout : public platform::Form<QDialog> {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QPushButton* cbOK;

private:
    void cbOK_Click();
};

}  // namespace about
