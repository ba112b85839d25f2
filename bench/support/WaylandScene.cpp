/*
 * Fills the primary screen with a generated picture as soon as it is constructed, and runs
 * external programs synchronously, judging them by how they exit.
 */
#include "support/WaylandScene.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "support/PhotoPattern.h"

namespace bench {

WaylandScene::WaylandScene() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Qt gives the size in logical units: 1280 x 720 at ratio 1.5 needs 1920 x 1080 pixels. The
    // pixmap gets the same ratio, so it is not enlarged again.
    m_pattern = photoPattern(screen->size() * screen->devicePixelRatio());
    QPixmap pixels = QPixmap::fromImage(m_pattern);
    pixels.setDevicePixelRatio(screen->devicePixelRatio());
    m_window.setWindowFlag(Qt::FramelessWindowHint);
    m_window.setPixmap(pixels);
    m_window.setWindowState(Qt::WindowFullScreen);
    m_window.show();
}

bool WaylandScene::exposed() { return QTest::qWaitForWindowExposed(&m_window); }

bool WaylandScene::run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Waits without a time limit; a program that cannot start also gives false.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace bench
