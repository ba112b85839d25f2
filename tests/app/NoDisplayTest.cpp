/*
 * Runs the built program with no display set and with a display whose server has stopped, and
 * expects status 1 and a helpful message on standard error. OwnXServer supplies a display that can
 * be stopped without touching the one the tests run on. Each run gets its own environment, and its
 * result comes back as an Ending.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "app/RunningCopies.h"
#include "support/TestEnvironment.h"

using namespace testing_support;

namespace {

// A display of the test's own, so that it may be stopped under the program.
class OwnXServer {
public:
    OwnXServer() {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("640x480x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // Xvfb writes its display number to standard output once it is ready. Watching for its end
        // as well avoids the full wait when it cannot start; the name then stays empty.
        waitFor([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; },
                std::chrono::seconds(20));
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty()) m_name = ':' + QString::fromLatin1(number);
    }
    ~OwnXServer() { stop(); }
    QString name() const { return m_name; }
    void stop() {
        // Makes a second call harmless: the destructor calls stop() again after a test has done
        // so.
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        m_server.waitForFinished(10000);
    }

private:
    QProcess m_server;
    QString m_name;
};

QProcessEnvironment environmentOnDisplay(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without the Wayland variables and with xcb forced, DISPLAY alone decides where the program
    // connects.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (display.isEmpty()) environment.remove(QStringLiteral("DISPLAY"));
    else environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

struct Ending {
    bool finished = false;
    // Stays -1 for a program that crashed or had to be killed, so neither can pass for status 1.
    int exitCode = -1;
    QString errors;
};

Ending waitForEnd(QProcess& program) {
    Ending ending;
    ending.finished = waitFor([&] { return program.state() == QProcess::NotRunning; },
                              std::chrono::seconds(20));
    // A program still running after 20 seconds is killed, so that it does not outlive the test.
    if (!ending.finished) {
        program.kill();
        program.waitForFinished(2000);
        return ending;
    }
    ending.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    ending.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return ending;
}

Ending runOnDisplay(const QString& display) {
    QProcess program;
    program.setProcessEnvironment(environmentOnDisplay(display));
    program.start(programFile(), {});
    return waitForEnd(program);
}

}  // namespace

TEST(NoDisplayTest, WithoutDisplaySaysWhatToDoAndEndsWithStatusOne) {
    const Ending ending = runOnDisplay({});
    ASSERT_TRUE(ending.finished);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_TRUE(ending.errors.contains(QStringLiteral("DISPLAY is not set"))) << ending.errors.toStdString();
    EXPECT_TRUE(ending.errors.contains(QStringLiteral("Start an X session")));
    // Trimming drops the final line break, so a count of zero means a message of one line.
    EXPECT_EQ(ending.errors.trimmed().count('\n'), 0) << ending.errors.toStdString();
}

// A display whose server has stopped.
TEST(NoDisplayTest, DeadDisplayIsNamedAndEndsWithStatusOne) {
    OwnXServer server;
    ASSERT_FALSE(server.name().isEmpty());
    server.stop();
    // The name outlives the server, so the program is pointed at a display that did exist.
    const Ending dead = runOnDisplay(server.name());
    ASSERT_TRUE(dead.finished);
    EXPECT_EQ(dead.exitCode, 1);
    EXPECT_TRUE(dead.errors.contains(QStringLiteral("Cannot open display ") + server.name()))
        << dead.errors.toStdString();
    EXPECT_TRUE(dead.errors.contains(QStringLiteral("set DISPLAY")));
}
