// Steady-state timings of the capture path, each beside the baseline it is judged by.
// Run with --benchmark_enable_random_interleaving=true so ours and the baselines
// alternate within the run.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <array>
#include <stdexcept>

#include "baseline/RawShmGetImage.h"
#include "capture/Capture.h"
#include "platform/core/EventPump.h"
#include "support/BenchApplication.h"
#include "support/BenchScene.h"

namespace {

// The capture command's fixed wait: one pass of the event pump, then 20000 more.
constexpr int kPumpPasses = 1 + 20000;

void grabWindowImage(benchmark::State& state, bench::BenchScene& scene) {
    for (auto _ : state) {
        const platform::PictureObject picture = scene.grabScreen();
        if (picture.isEmpty()) state.SkipWithError("GrabWindowImage gave the empty picture");
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

// The same library grab on a connection of its own instead of Qt's, which shows what
// sharing Qt's connection (and its event-reader thread) costs.
void grabOnOwnConnection(benchmark::State& state, capture::Capture& capture, QSize size) {
    for (auto _ : state) {
        const platform::PictureObject picture =
            capture.GrabWindowImage(0, false, 0, 0, size.width(), size.height());
        if (picture.isEmpty()) state.SkipWithError("GrabWindowImage gave the empty picture");
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

void rawShmGetImage(benchmark::State& state, bench::RawShmGetImage& raw) {
    for (auto _ : state) {
        raw.grab();
        benchmark::DoNotOptimize(raw.data());
    }
}

void qtGrabWindow(benchmark::State& state) {
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        const QPixmap pixmap = screen->grabWindow(0);
        if (pixmap.isNull()) state.SkipWithError("Qt's grab gave nothing");
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}

void fullCapture(benchmark::State& state, bench::BenchScene& scene) {
    for (auto _ : state) scene.captureIntoView();
}

// The capture's hide, which returns once the screen no longer shows the window, against
// a hide that waits only for the server to have handled it.
void hideFromScreen(benchmark::State& state, bench::BenchScene& scene, bool untilOffScreen) {
    app::frmScreenCapture& window = scene.window();
    for (auto _ : state) {
        state.PauseTiming();
        scene.showWindow();
        state.ResumeTiming();
        if (untilOffScreen) {
            window.Hide();
        } else {
            window.hide();
            scene.syncWithServer();
        }
    }
    scene.showWindow();
}

void eventPumpWait(benchmark::State& state) {
    bench::BenchScene::paint();
    for (auto _ : state) {
        for (int pass = 0; pass < kPumpPasses; ++pass) platform::DoEvents();
    }
}

void barePoll(benchmark::State& state) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) throw std::runtime_error("pipe failed");
    pollfd watched{pipe[0], POLLIN, 0};
    for (auto _ : state) {
        for (int pass = 0; pass < kPumpPasses; ++pass)
            benchmark::DoNotOptimize(::poll(&watched, 1, 0));
    }
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BenchScene scene;
    bench::RawShmGetImage raw(scene.screenSize().width(), scene.screenSize().height());
    scene.captureIntoView();
    const std::unique_ptr<platform::ScreenGrabber> ownConnection =
        platform::makeScreenGrabberForDisplay(qgetenv("DISPLAY"), platform::GrabBackend::X11Shm);
    capture::Capture captureOnOwnConnection(*ownConnection);

    // Names are figure/side; the table pairs them by these names.
    const std::array benchmarks{
        benchmark::RegisterBenchmark("grab/ours",
                                     [&scene](benchmark::State& s) { grabWindowImage(s, scene); }),
        benchmark::RegisterBenchmark("grab/own_connection",
                                     [&captureOnOwnConnection, &scene](benchmark::State& s) {
                                         grabOnOwnConnection(s, captureOnOwnConnection,
                                                             scene.screenSize());
                                     }),
        benchmark::RegisterBenchmark("grab/raw_shm",
                                     [&raw](benchmark::State& s) { rawShmGetImage(s, raw); }),
        benchmark::RegisterBenchmark("grab/qt", qtGrabWindow),
        benchmark::RegisterBenchmark("capture_steady/ours",
                                     [&scene](benchmark::State& s) { fullCapture(s, scene); }),
        benchmark::RegisterBenchmark(
            "hide/ours", [&scene](benchmark::State& s) { hideFromScreen(s, scene, true); }),
        benchmark::RegisterBenchmark(
            "hide/bare", [&scene](benchmark::State& s) { hideFromScreen(s, scene, false); }),
        benchmark::RegisterBenchmark("pump/ours", eventPumpWait),
        benchmark::RegisterBenchmark("pump/poll", barePoll),
    };
    // The X server does half of a grab's work, so only wall time tells.
    for (benchmark::internal::Benchmark* registered : benchmarks)
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
