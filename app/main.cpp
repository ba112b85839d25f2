#include <QApplication>

#include "app/CommandLine.h"
#include "app/frmScreenCapture.h"
#include "platform/core/EventPump.h"
#include "platform/grab/ScreenGrabber.h"

int main(int argc, char** argv) {
    if (argc > 1) return app::runCommandLine(argc, argv);
    platform::chooseEventDispatcher();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morrowick"));
    const std::unique_ptr<platform::ScreenGrabber> grabber = platform::makeScreenGrabber();
    app::frmScreenCapture window(*grabber);
    window.Load();
    window.Show();
    return QApplication::exec();
}
