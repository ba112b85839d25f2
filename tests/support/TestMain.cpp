#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "platform/core/EventPump.h"
#include "platform/core/Screen.h"
#include "platform/toolkit/Clipboard.h"

#if defined(__SANITIZE_ADDRESS__)
// Libraries stay loaded to the end, so a leak report names the library a leak is from;
// one already unloaded shows only as "<unknown module>" and cannot be told apart.
extern "C" int dlclose(void*) { return 0; }
#endif

int main(int argc, char** argv) {
    // The clipboard tests start this same executable to serve a picture after "exit".
    if (const auto served = platform::Clipboard::serveIfAsked(argc, argv)) return *served;
    // Settings go to a fresh folder of this process, never to the user's own.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", QDir(configHome.path()).filePath("xdg-system").toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    platform::chooseEventDispatcher();
    platform::Screen::chooseWholeScaleFactors();
    QApplication application(argc, argv);
    platform::keepDispatcherChoiceToThisProcess();
    return RUN_ALL_TESTS();
}
