#pragma once

#include <QMainWindow>

#include "platform/Form.h"

namespace app {

class frmScreenCapture : public platform::Form<QMainWindow> {
    Q_OBJECT
public:
    explicit frmScreenCapture(QWidget* parent = nullptr);
    void Load();
};

}  // namespace app
