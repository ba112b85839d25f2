#include <QApplication>

#include "app/frmScreenCapture.h"
#include "platform/core/EventPump.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/toolkit/Clipboard.h"

int main(int argc, char** argv) {
    if (const auto served = platform::Clipboard::serveIfAsked(argc, argv)) return *served;
    platform::chooseEventDispatcher();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morrowick"));
    const std::unique_ptr<platform::ScreenGrabber> grabber = platform::makeScreenGrabber();
    app::frmScreenCapture window(*grabber);
    window.Load();
    window.Show();
    const int exitCode = QApplication::exec();
    platform::Clipboard::keepAfterExit();
    return exitCode;
}
