#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QStringList>
#include <memory>
#include <vector>

#include "settings/Settings.h"
#include "support/TestEnvironment.h"

// Copies of the built program run as the user would run them, sharing this test's
// settings, with their windows found by title on the X server.
namespace testing_support {

inline QString programFile() { return QStringLiteral(MORROWICK_EXECUTABLE); }

// The instance key of the program file, which the test program does not share.
inline QString programInstanceKey() {
    return QStringLiteral("Software\\Kelderwyn Software\\Morrowick\\Main");
}

inline std::int32_t storedInstanceNumber() {
    using namespace settings;
    return toLong(ReadSetting(kSettingsRoot, programInstanceKey(), kFormCaption, std::int32_t{-1}));
}

inline void storeInstanceNumber(std::int32_t number) {
    using namespace settings;
    SaveDwordSetting(kSettingsRoot, programInstanceKey(), kFormCaption, number);
}

inline QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The windows whose title is exactly this text.
inline QStringList windowsTitled(const QString& title) {
    QString pattern = title;
    pattern.replace('(', QStringLiteral("\\(")).replace(')', QStringLiteral("\\)"));
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), '^' + pattern + '$'})
        .split('\n', Qt::SkipEmptyParts);
}

inline QString waitForWindowTitled(const QString& title) {
    QStringList found;
    waitFor([&] { return !(found = windowsTitled(title)).isEmpty(); }, std::chrono::seconds(20));
    return found.value(0);
}

inline qint64 processOfWindow(const QString& window) {
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window})
        .toLongLong();
}

// Processes started here or by a started copy; every one still running is ended.
class RunningCopies {
public:
    ~RunningCopies() {
        for (qint64 pid : m_others) ::kill(pid_t(pid), SIGKILL);
        for (auto& process : m_started) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    QProcess& start() {
        auto& process = *m_started.emplace_back(std::make_unique<QProcess>());
        process.setProgram(programFile());
        process.start();
        return process;
    }

    void adopt(qint64 pid) { m_others.push_back(pid); }

private:
    std::vector<std::unique_ptr<QProcess>> m_started;
    std::vector<qint64> m_others;
};

// The environment of a copy run on another X display (none when the name is empty).
inline QProcessEnvironment environmentOnDisplay(const QString& display) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (display.isEmpty())
        environment.remove(QStringLiteral("DISPLAY"));
    else
        environment.insert(QStringLiteral("DISPLAY"), display);
    return environment;
}

inline bool processGone(qint64 pid) { return ::kill(pid_t(pid), 0) != 0; }

}  // namespace testing_support
