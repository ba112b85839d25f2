#include "BenchApplication.h"

#include <QDir>

#include "platform/core/EventPump.h"

namespace bench {

namespace {

bool setEnvironment(const QTemporaryDir& configHome) {
    // On X unless run as a client of a Wayland session.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    // The program's own dispatcher, so the event pump is measured as shipped.
    platform::chooseEventDispatcher();
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", QDir(configHome.path()).filePath("xdg-system").toLocal8Bit());
    return true;
}

}  // namespace

BenchApplication::BenchApplication(int& argc, char** argv)
    : m_environmentSet(setEnvironment(m_configHome)), m_application(argc, argv) {}

}  // namespace bench
