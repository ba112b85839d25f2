// The selection's two steps, each beside the baseline it is judged by: the crop tool's
// release copying a quarter of a screen-sized picture out into the new picture, and the
// rectangle overlay from the grab done until its picture is on the screen. Run on an X
// display with --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTest>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "capture/frmCaptureRectangle.h"
#include "platform/toolkit/PictureSurface.h"
#include "support/BenchApplication.h"
#include "support/BenchScene.h"
#include "support/PhotoPattern.h"

namespace {

// The region the crop selects: the middle quarter of the picture (1920 x 1080 of a
// 3840 x 2160 one).
QRect middleQuarter(QSize picture) {
    const QSize size = picture / 2;
    return {QPoint(picture.width() / 4, picture.height() / 4), size};
}

// --- Crop ------------------------------------------------------------------------------

// The picture shown whole in the view, scrolled to its top-left, and that paint done at
// the server too, so what is timed next does not wait for it. Both sides of the figure
// run it before each copy, so both start with the same caches.
void showWhole(bench::BenchScene& scene, const platform::PictureObject& picture) {
    app::frmScreenCapture& window = scene.window();
    window.Picture2->setLeft(0);
    window.Picture2->setTop(0);
    window.Picture2->setPicture(picture);
    window.viewer().RefreshScrollBars();
    bench::BenchScene::paint();
    scene.syncWithServer();
    bench::BenchScene::paint();
}

// The crop tool armed, the band dragged out; the timed part is the release, which copies
// the region out into the new picture.
void cropOurs(benchmark::State& state, bench::BenchScene& scene,
              const platform::PictureObject& picture) {
    app::frmScreenCapture& window = scene.window();
    QWidget* surface = window.Picture2->container();
    const QRect region = middleQuarter(picture.image().size());
    const QPoint from = region.topLeft();
    const QPoint to = region.topLeft() + QPoint(region.width(), region.height());
    for (auto _ : state) {
        state.PauseTiming();
        window.mnuCrop_Click();
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QTest::mouseMove(surface, (from + to) / 2);
        QTest::mouseMove(surface, to);
        showWhole(scene, picture);
        state.ResumeTiming();
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        state.PauseTiming();
        if (window.Picture2->Picture().image().size() != region.size())
            state.SkipWithError("the crop gave another size");
        bench::BenchScene::paint();
        state.ResumeTiming();
    }
}

// The same rows copied into a buffer allocated beforehand.
void cropMemcpy(benchmark::State& state, bench::BenchScene& scene,
                const platform::PictureObject& picture) {
    const QImage& image = picture.image();
    const QRect region = middleQuarter(image.size());
    const std::size_t rowBytes = std::size_t(region.width()) * 4;
    std::vector<uchar> copy(rowBytes * std::size_t(region.height()));
    for (auto _ : state) {
        state.PauseTiming();
        showWhole(scene, picture);
        state.ResumeTiming();
        for (int y = 0; y < region.height(); ++y)
            std::memcpy(copy.data() + rowBytes * std::size_t(y),
                        image.constScanLine(region.top() + y) + std::size_t(region.left()) * 4,
                        rowBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

// --- Overlay ---------------------------------------------------------------------------

// From the grab done (Picture2 holds it, the main window is hidden) until the overlay's
// picture is on the screen.
void overlayOurs(benchmark::State& state, bench::BenchScene& scene,
                 const platform::PictureObject& picture) {
    app::frmScreenCapture& window = scene.window();
    for (auto _ : state) {
        state.PauseTiming();
        window.Picture2->setPicture(picture);
        window.Hide();
        state.ResumeTiming();
        capture::frmCaptureRectangle& overlay = window.ShowRectangleOverlay();
        scene.waitUntilOnScreen(overlay);
        state.PauseTiming();
        overlay.Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.showWindow();
        state.ResumeTiming();
    }
}

// The full-screen capture after its grab: the main window shown again with the new picture.
void overlayBaseline(benchmark::State& state, bench::BenchScene& scene,
                     const platform::PictureObject& picture) {
    app::frmScreenCapture& window = scene.window();
    for (auto _ : state) {
        state.PauseTiming();
        window.Hide();
        state.ResumeTiming();
        window.Picture2->setPicture({});
        window.Picture2->setPicture(picture);
        window.Show();
        window.viewer().RefreshScrollBars();
        scene.waitUntilOnScreen(window);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BenchScene scene;
    // The main window covers the screen, so a paint of the view shows as much of the
    // picture as the overlay does.
    scene.window().setGeometry(QRect(QPoint(0, 0), scene.screenSize()));
    scene.showWindow();
    const QImage pattern = bench::photoPattern(scene.screenSize());
    const platform::PictureObject picture(pattern);
    scene.captureIntoView();
    const platform::PictureObject grabbed = scene.window().Picture2->Picture();

    // Names are figure/side; the table pairs them by these names.
    const std::array benchmarks{
        benchmark::RegisterBenchmark("crop/ours",
                                     [&](benchmark::State& s) { cropOurs(s, scene, picture); }),
        benchmark::RegisterBenchmark("crop/memcpy",
                                     [&](benchmark::State& s) { cropMemcpy(s, scene, picture); }),
        benchmark::RegisterBenchmark("overlay/ours",
                                     [&](benchmark::State& s) { overlayOurs(s, scene, grabbed); }),
        benchmark::RegisterBenchmark(
            "overlay/view_paint", [&](benchmark::State& s) { overlayBaseline(s, scene, grabbed); }),
    };
    for (benchmark::internal::Benchmark* registered : benchmarks)
        registered->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
