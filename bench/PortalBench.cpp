// The screen grab of a Wayland session, through the desktop's screenshot portal, beside
// grim writing the same screen to a file. Runs as a client of the headless sway session
// (scripts/in-wayland-session.sh), with a photo-like desktop so the PNG work is real.
// Run with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <cstdio>

#include "capture/Capture.h"
#include "platform/grab/PortalScreenGrabber.h"
#include "platform/grab/ScreenshotPortal.h"
#include "support/BenchApplication.h"
#include "support/PhotoPattern.h"

namespace {

// Runs a program to its end; its output goes nowhere, since ours is the JSON report.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Shows the pattern as sway's background and waits until the portal sees it.
bool showOnDesktop(const QImage& pattern, const QString& file) {
    if (!pattern.save(file) ||
        !run(QStringLiteral("swaymsg"), {QStringLiteral("output * bg %1 stretch").arg(file)}))
        return false;
    const QImage expected = pattern.convertToFormat(QImage::Format_RGB32);
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QThread::msleep(100)) {
        if (platform::takePortalScreenshot().convertToFormat(QImage::Format_RGB32) == expected)
            return true;
    }
    return false;
}

void portalCapture(benchmark::State& state, capture::Capture& capture, QSize size) {
    for (auto _ : state) {
        const platform::PictureObject picture =
            capture.GrabWindowImage(0, false, 0, 0, size.width(), size.height());
        if (picture.isEmpty()) state.SkipWithError("the portal gave the empty picture");
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void portalRequestOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::takePortalScreenshot().constBits());
}

void decodeScreenshot(benchmark::State& state, const QString& file) {
    for (auto _ : state) {
        const QImage image(file);
        if (image.isNull()) state.SkipWithError("the screenshot file cannot be read");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void grimToFile(benchmark::State& state, const QStringList& arguments) {
    for (auto _ : state) {
        if (!run(QStringLiteral("grim"), arguments)) state.SkipWithError("grim failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QSize size = QGuiApplication::primaryScreen()->size();
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("grim.png"));
    const QString ppm = folder.filePath(QStringLiteral("grim.ppm"));
    if (!showOnDesktop(bench::photoPattern(size), folder.filePath(QStringLiteral("desktop.png"))) ||
        !run(QStringLiteral("grim"), {png})) {
        std::fputs("The pattern did not reach the Wayland desktop\n", stderr);
        return 1;
    }
    platform::PortalScreenGrabber grabber;
    capture::Capture capture(grabber);

    // Names are figure/side; the table pairs them by these names.
    const std::array benchmarks{
        benchmark::RegisterBenchmark("portal/ours",
                                     [&](benchmark::State& s) { portalCapture(s, capture, size); }),
        benchmark::RegisterBenchmark("portal/request", portalRequestOnly),
        benchmark::RegisterBenchmark("portal/decode",
                                     [&](benchmark::State& s) { decodeScreenshot(s, png); }),
        benchmark::RegisterBenchmark("portal/grim_png",
                                     [&](benchmark::State& s) { grimToFile(s, {png}); }),
        benchmark::RegisterBenchmark(
            "portal/grim_ppm",
            [&](benchmark::State& s) {
                grimToFile(s, {QStringLiteral("-t"), QStringLiteral("ppm"), ppm});
            }),
    };
    for (benchmark::internal::Benchmark* registered : benchmarks)
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
