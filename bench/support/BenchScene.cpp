#include "BenchScene.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <stdexcept>

#include "platform/toolkit/PictureSurface.h"

namespace bench {

namespace {
constexpr int kUserDelay = 1000;  // milliseconds
}  // namespace

BenchScene::BenchScene() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) throw std::runtime_error("no screen");
    m_screenSize = screen->size();
    m_grabber = platform::makeScreenGrabber();
    m_window = std::make_unique<app::frmScreenCapture>(*m_grabber);
    showWindow();
    m_capture = std::make_unique<capture::Capture>(*m_grabber);
    // A user acts a good while after the window appears; by then the memory the first
    // capture uses, readied once the window is drawn, is there.
    QTest::qWait(kUserDelay);
}

void BenchScene::showWindow() {
    m_window->Show();
    // A window manager on a busy machine may take its time to map the frame.
    if (!QTest::qWaitForWindowExposed(m_window.get(), 30000))
        throw std::runtime_error("the main window was not exposed");
    // A window manager frames the window a moment after it is exposed.
    QTest::qWait(20);
    paint();
}

BenchScene::~BenchScene() = default;

std::size_t BenchScene::pictureBytes() const {
    return std::size_t(m_screenSize.width()) * std::size_t(m_screenSize.height()) * 4;
}

platform::PictureObject BenchScene::grabScreen() {
    return m_capture->GrabWindowImage(m_grabber->GetDesktopWindow(), false, 0, 0,
                                      m_screenSize.width(), m_screenSize.height());
}

void BenchScene::captureIntoView() {
    m_window->GrabDesktopIntoPicture2();
    paint();
}

void BenchScene::paint() { QCoreApplication::processEvents(); }

void BenchScene::waitUntilOnScreen(QWidget& window) {
    // Not QTest's wait, which sleeps in steps of 10 ms.
    const QDeadlineTimer deadline(30000);
    for (;;) {
        if (const QWindow* handle = window.windowHandle(); handle && handle->isExposed()) break;
        if (deadline.hasExpired()) throw std::runtime_error("the window did not appear");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    paint();
    syncWithServer();
}

void BenchScene::drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, (from + to) / 2);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

}  // namespace bench
