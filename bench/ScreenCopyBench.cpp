// The grab of a wlroots desktop through the compositor's own screen copy, beside grim
// reading the same screen (writing PPM, no encoding, to /dev/null) and beside the
// screenshot portal. Runs as a client of a headless sway session
// (scripts/in-wayland-session.sh) with a photo-like picture full screen.
// Run with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

#include "capture/Capture.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/ScreenCopyGrabber.h"
#include "platform/grab/ScreenshotPortal.h"
#include "support/BenchApplication.h"
#include "support/WaylandScene.h"

namespace {

using bench::WaylandScene;

// Polls with a fresh desktop copy until it equals the pattern, for up to 20 seconds. With a 100 ms
// wait after each miss, that is at most about 200 tries. The wait runs the event loop, so the
// window can still be drawn meanwhile.
bool screenCopyShows(const QImage& pattern) {
    // QImage equality compares format as well as pixels, so the pattern is brought to RGB32 before
    // the comparison.
    const QImage expected = pattern.convertToFormat(QImage::Format_RGB32);
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(100)) {
        try {
            if (platform::copyDesktop().image() == expected) return true;
        } catch (const platform::PlatformError&) {
            // An error from the copy ends the polling at once, while a picture that merely differs
            // is tried again.
            return false;
        }
    }
    return false;
}

// The whole desktop through a grabber, as Capture Full Screen takes it: after the
// compositor has drawn this program's windows.
void captureInto(benchmark::State& state, platform::ScreenGrabber& grabber, QSize size) {
    // Built before the loop, so its construction is not timed.
    capture::Capture capture(grabber);
    for (auto _ : state) {
        const platform::PictureObject picture =
            capture.GrabWindowImage(0, false, 0, 0, size.width(), size.height());
        // SkipWithError marks the run as failed and stops further iterations, but it does not
        // leave the loop body: the line below still runs on the empty picture.
        if (picture.isEmpty()) state.SkipWithError("the grab gave the empty picture");
        benchmark::DoNotOptimize(picture.image().constBits());
    }
}

// Calls the copy directly, without Capture or a ScreenGrabber around it, for comparison with
// captureInto.
void copyAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::copyDesktop().image().constBits());
}

void portalAlone(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(platform::takePortalScreenshot().constBits());
}

// Times one complete run of an external program per iteration; a false result from run fails the
// benchmark with the given text.
void programRun(benchmark::State& state, const QString& program, const QStringList& arguments,
                const char* failure) {
    for (auto _ : state) {
        if (!WaylandScene::run(program, arguments)) state.SkipWithError(failure);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    const std::unique_ptr<platform::ScreenGrabber> screenCopy =
        platform::makeScreenGrabber(platform::GrabBackend::ScreenCopy);
    const std::unique_ptr<platform::ScreenGrabber> portal =
        platform::makeScreenGrabber(platform::GrabBackend::Portal);
    WaylandScene scene;
    const QSize size = scene.size();
    // The exposed check comes first, so a window that never appeared skips the 20 second polling.
    // Stopping here keeps a wrong picture from being timed.
    if (!scene.exposed() || !screenCopyShows(scene.pattern())) {
        std::fputs("The pattern did not reach the Wayland desktop\n", stderr);
        return 1;
    }
    // The folder is deleted with this object, so it has to outlive the benchmark run.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ours.bmp"));

    // Names are figure/side; the table pairs them by these names.
    for (benchmark::internal::Benchmark* registered : {
             // Registering only stores the functions. Wall time is used because work done in other
             // processes, such as the compositor or grim, is missing from this process's CPU time.
             benchmark::RegisterBenchmark(
                 "screencopy/ours",
                 [&](benchmark::State& s) { captureInto(s, *screenCopy, size); }),
             benchmark::RegisterBenchmark(
                 "screencopy/portal", [&](benchmark::State& s) { captureInto(s, *portal, size); }),
             benchmark::RegisterBenchmark("screencopy/copy", copyAlone),
             benchmark::RegisterBenchmark("screencopy/portal_request", portalAlone),
             benchmark::RegisterBenchmark(
                 "screencopy/grim_ppm",
                 [](benchmark::State& s) {
                     programRun(s, QStringLiteral("grim"),
                                {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")},
                                "grim failed");
                 }),
             benchmark::RegisterBenchmark("screencopy/command_line",
                                          [&](benchmark::State& s) {
                                              // Every iteration passes the same output path.
                                              programRun(s, QStringLiteral(MORROWICK_EXECUTABLE),
                                                         {QStringLiteral("--full-screen"), file},
                                                         "the program's --full-screen failed");
                                          }),
         })
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    // The lambdas run here and hold references to the grabbers, size and file, so those locals
    // must still be alive.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
