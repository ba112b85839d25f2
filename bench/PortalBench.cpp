// The screen grab of a Wayland session through the desktop's screenshot portal: the
// program's whole --full-screen run and its capture into a picture beside the portal's
// request alone, on wlroots desktops beside grim writing the same screen to a file, and on
// KDE KWin's own screenshot interface beside the portal's request.
// Runs as a client of a headless session (scripts/in-wayland-session.sh) of any desktop,
// with a photo-like picture full screen so the PNG work is real.
// Run with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <vector>

#include "capture/Capture.h"
#include "platform/grab/KWinScreenShot.h"
#include "platform/grab/KWinScreenShotGrabber.h"
#include "platform/grab/PortalScreenGrabber.h"
#include "platform/grab/ScreenshotPortal.h"
#include "support/BenchApplication.h"
#include "support/WaylandScene.h"

namespace {

using bench::WaylandScene;

// Waits until the portal's picture is the pattern.
bool portalShows(const QImage& pattern) {
    const QImage expected = pattern.convertToFormat(QImage::Format_RGB32);
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(100)) {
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

// KWin's own interface, as the program takes it on KDE; a capture the portal took instead
// would not be KWin's.
void kwinCapture(benchmark::State& state, QSize size) {
    platform::KWinScreenShotGrabber grabber;
    capture::Capture capture(grabber);
    for (auto _ : state) {
        const platform::PictureObject picture =
            capture.GrabWindowImage(0, false, 0, 0, size.width(), size.height());
        if (picture.isEmpty() || grabber.BackendName() != QLatin1String("kwin-screenshot2"))
            state.SkipWithError("KWin refused this program");
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

// The request and the read of the raw pixels from the pipe.
void kwinCallAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::takeKWinScreenShot().constBits());
}

void portalRequestOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::takePortalScreenshot().constBits());
}

// What the desktop costs whatever program asks: the request until the portal's answer,
// its file left unread.
void portalCallAlone(benchmark::State& state) {
    for (auto _ : state) QFile::remove(platform::requestPortalScreenshotFile());
}

void wholeCommandLine(benchmark::State& state, const QString& file) {
    for (auto _ : state) {
        if (!WaylandScene::run(QStringLiteral(MORROWICK_EXECUTABLE),
                               {QStringLiteral("--full-screen"), file}))
            state.SkipWithError("the program's --full-screen failed");
    }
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
        if (!WaylandScene::run(QStringLiteral("grim"), arguments))
            state.SkipWithError("grim failed");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    WaylandScene scene;
    const QSize size = scene.size();
    if (!scene.exposed() || !portalShows(scene.pattern())) {
        std::fputs("The pattern did not reach the Wayland desktop\n", stderr);
        return 1;
    }
    platform::PortalScreenGrabber grabber;
    capture::Capture capture(grabber);
    QTemporaryDir folder;
    const QString ours = folder.filePath(QStringLiteral("ours.png"));
    const QString png = folder.filePath(QStringLiteral("grim.png"));
    const QString ppm = folder.filePath(QStringLiteral("grim.ppm"));

    // Names are figure/side; the table pairs them by these names.
    std::vector<benchmark::internal::Benchmark*> benchmarks{
        benchmark::RegisterBenchmark("portal/ours",
                                     [&](benchmark::State& s) { portalCapture(s, capture, size); }),
        benchmark::RegisterBenchmark("portal/request", portalRequestOnly),
        benchmark::RegisterBenchmark("portal/call", portalCallAlone),
        benchmark::RegisterBenchmark("portal/command_line",
                                     [&](benchmark::State& s) { wholeCommandLine(s, ours); }),
    };
    // KWin serves only the programs its session lists (bench/run.sh lists this one).
    if (platform::kwinScreenShotUsable()) {
        benchmarks.push_back(benchmark::RegisterBenchmark(
            "portal/kwin_ours", [&](benchmark::State& s) { kwinCapture(s, size); }));
        benchmarks.push_back(benchmark::RegisterBenchmark("portal/kwin_call", kwinCallAlone));
    }
    // grim reads the screen through wlroots' screen-copy protocol, which GNOME and KDE lack.
    if (WaylandScene::run(QStringLiteral("grim"), {png})) {
        benchmarks.push_back(benchmark::RegisterBenchmark(
            "portal/decode", [&](benchmark::State& s) { decodeScreenshot(s, png); }));
        benchmarks.push_back(benchmark::RegisterBenchmark(
            "portal/grim_png", [&](benchmark::State& s) { grimToFile(s, {png}); }));
        benchmarks.push_back(
            benchmark::RegisterBenchmark("portal/grim_ppm", [&](benchmark::State& s) {
                grimToFile(s, {QStringLiteral("-t"), QStringLiteral("ppm"), ppm});
            }));
    }
    for (benchmark::internal::Benchmark* registered : benchmarks)
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
