#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>

#include "support/TestEnvironment.h"

namespace testing_support {

// A virtual X display of the test's own, of any depth, that the test may stop while a
// program runs on it. The server keeps what clients leave on it (-noreset).
class OwnXServer {
public:
    explicit OwnXServer(const QString& screen = QStringLiteral("640x480x24")) {
        m_server.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), screen, QStringLiteral("-dpi"), QStringLiteral("96"),
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
             QStringLiteral("+extension"), QStringLiteral("MIT-SHM")});
        waitFor(
            [this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; },
            std::chrono::seconds(20));
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty()) m_name = ':' + QString::fromLatin1(number);
    }
    ~OwnXServer() { stop(); }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or empty when the server did not start.
    QString name() const { return m_name; }
    void stop() {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    // Ends the server at once, as a crash or a pulled plug would.
    void kill() {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.kill();
        m_server.waitForFinished(10000);
    }

private:
    QProcess m_server;
    QString m_name;
};

}  // namespace testing_support
