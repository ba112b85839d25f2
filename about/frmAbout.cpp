#include "frmAbout.h"

#include <QPushButton>

namespace about {

frmAbout::frmAbout(QWidget* parent) : Form(parent), cbOK(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(platform::twipsToPixelsX(7455), platform::twipsToPixelsY(4590));
    cbOK->setGeometry(platform::twipsToPixelsX(6240), platform::twipsToPixelsY(4080),
                      platform::twipsToPixelsX(975), platform::twipsToPixelsY(375));
    cbOK->setDefault(true);
    connect(cbOK, &QPushButton::clicked, this, &frmAbout::cbOK_Click);
}

void frmAbout::cbOK_Click() { Unload(); }

}  // namespace about
