// The program's start as a user sees it: from main until the main window's first paint
// has been drawn by the X server. Run as `StartUpProbe shm` (the grabber the program
// starts with, which readies the first capture's memory on a thread of its own once the
// window asks for it after that paint) or `StartUpProbe get-image` (a grabber without
// shared memory, so nothing is readied); prints one JSON object with the milliseconds.
// One process gives one sample.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/frmScreenCapture.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/BenchApplication.h"

namespace {

// Passes everything on; when the window asks to ready the first grab (after its first
// paint), it first notes the moment the server has drawn that paint.
class WatchedGrabber final : public platform::ScreenGrabber {
public:
    WatchedGrabber(std::unique_ptr<platform::ScreenGrabber> inner, QElapsedTimer& sinceStart)
        : m_inner(std::move(inner)), m_sinceStart(sinceStart) {}

    platform::WindowHandle GetDesktopWindow() override { return m_inner->GetDesktopWindow(); }
    platform::DeviceCaps GetDeviceCaps(platform::WindowHandle window) override {
        return m_inner->GetDeviceCaps(window);
    }
    QList<QRgb> GetSystemPaletteEntries(platform::WindowHandle window, int first,
                                        int count) override {
        return m_inner->GetSystemPaletteEntries(window, first, count);
    }
    QImage BitBlt(platform::WindowHandle window, bool clientArea, int left, int top, int width,
                  int height) override {
        return m_inner->BitBlt(window, clientArea, left, top, width, height);
    }
    QSize DesktopSize() override { return m_inner->DesktopSize(); }
    void Sync() override { m_inner->Sync(); }
    QString BackendName() const override { return m_inner->BackendName(); }
    void ReadyFirstGrab() override {
        if (!m_drawnAfter) {
            m_inner->Sync();
            m_drawnAfter = double(m_sinceStart.nsecsElapsed()) / 1e6;
        }
        m_inner->ReadyFirstGrab();
    }

    std::optional<double> drawnAfter() const { return m_drawnAfter; }

private:
    std::unique_ptr<platform::ScreenGrabber> m_inner;
    QElapsedTimer& m_sinceStart;
    std::optional<double> m_drawnAfter;
};

std::optional<platform::GrabBackend> backendNamed(const char* name) {
    if (std::strcmp(name, "shm") == 0) return platform::GrabBackend::X11Shm;
    if (std::strcmp(name, "get-image") == 0) return platform::GrabBackend::X11GetImage;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    const std::optional<platform::GrabBackend> backend =
        argc == 2 ? backendNamed(argv[1]) : std::nullopt;
    if (!backend) {
        std::fputs("usage: StartUpProbe shm|get-image\n", stderr);
        return 2;
    }
    bench::BenchApplication application(argc, argv);
    WatchedGrabber grabber(platform::makeScreenGrabber(*backend), sinceStart);
    app::frmScreenCapture window(grabber);
    window.Load();
    window.Show();
    const QDeadlineTimer deadline(30000);
    while (!grabber.drawnAfter()) {
        if (deadline.hasExpired()) {
            std::fputs("the main window was not drawn\n", stderr);
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double milliseconds = *grabber.drawnAfter();

    const QJsonObject result{{QStringLiteral("backend"), QString::fromLatin1(argv[1])},
                             {QStringLiteral("milliseconds"), milliseconds}};
    std::puts(QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
