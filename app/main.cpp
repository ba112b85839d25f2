#include <QApplication>

#include "app/frmScreenCapture.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morrowick"));
    app::frmScreenCapture window;
    window.Load();
    window.Show();
    return QApplication::exec();
}
