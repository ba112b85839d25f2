#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QProcess>
#include <QString>

// The built program's `--full-screen FILE` on the platform this test runs on (native
// Wayland or XWayland), with the grab it picks itself, in this test's environment or the
// one given.
struct FullScreenRun {
    bool finished = false;
    int exitCode = -1;
    QByteArray standardError;
};

inline FullScreenRun runFullScreen(
    const QString& file,
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
    QProcess program;
    program.setProgram(QStringLiteral(MORROWICK_EXECUTABLE));
    program.setArguments({QStringLiteral("--full-screen"), file});
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    environment.remove(QStringLiteral("MORROWICK_GRAB"));
    program.setProcessEnvironment(environment);
    program.start();
    FullScreenRun run;
    run.finished = program.waitForFinished(60000);
    run.exitCode = program.exitCode();
    run.standardError = program.readAllStandardError();
    return run;
}
