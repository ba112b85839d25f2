#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstring>

#include "platform/core/PlatformError.h"
#include "platform/wayland/CompositorConnection.h"

using namespace std::chrono_literals;

// A compositor that takes the connection and never answers makes the connection fail by
// its deadline instead of waiting for ever (the test's own time limit catches a hang).
TEST(CompositorConnectionTest, ACompositorThatNeverAnswersFailsByTheDeadline) {
    QTemporaryDir folder;
    const QByteArray socketPath = folder.filePath(QStringLiteral("wayland-silent")).toLocal8Bit();
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 1), 0);
    const QByteArray displayBefore = qgetenv("WAYLAND_DISPLAY");
    // An absolute WAYLAND_DISPLAY names the socket itself.
    qputenv("WAYLAND_DISPLAY", socketPath);
    EXPECT_THROW(platform::wayland::CompositorConnection(std::chrono::steady_clock::now() + 200ms),
                 platform::PlatformError);
    qputenv("WAYLAND_DISPLAY", displayBefore);
    close(silent);
}
