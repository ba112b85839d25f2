/*
 * Decides whether Qt draws on X11, Wayland or something else, from the running application or,
 * before it exists, from the arguments and environment Qt will read.
 */
#include "platform/core/DisplaySystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstring>

namespace platform {

namespace {

WindowSystem windowSystemNamed(const QByteArray& platformName) {
    // Prefixes are compared, so "wayland-egl" counts as Wayland, and a list such as "wayland;xcb"
    // goes by its first entry.
    if (platformName.startsWith("xcb")) return WindowSystem::X11;
    if (platformName.startsWith("wayland")) return WindowSystem::Wayland;
    return WindowSystem::Other;
}

QByteArray platformArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) return argv[i + 1];
    }
    return {};
}

}  // namespace

bool inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

WindowSystem qtWindowSystem(int argc, char** argv) {
    if (qGuiApp) return windowSystemNamed(QGuiApplication::platformName().toLatin1());
    QByteArray platformName = platformArgument(argc, argv);
    if (platformName.isEmpty()) platformName = qgetenv("QT_QPA_PLATFORM");
    if (platformName.isEmpty())
        return inWaylandSession() ? WindowSystem::Wayland : WindowSystem::X11;
    return windowSystemNamed(platformName);
}

// Called without arguments, argc is 0, so the argument search never touches the null argv.
bool windowsCanBePlaced() { return qtWindowSystem() != WindowSystem::Wayland; }

}  // namespace platform
