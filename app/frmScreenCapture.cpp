#include "frmScreenCapture.h"

namespace app {

frmScreenCapture::frmScreenCapture(QWidget* parent) : Form(parent) {}

void frmScreenCapture::Load() { setCaption(QStringLiteral("Glenvarro (1)")); }

}  // namespace app
