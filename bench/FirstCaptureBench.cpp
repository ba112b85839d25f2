// The first full capture of a freshly started program, then the raw shared-memory
// get-image it is judged by. One process gives one sample of the first capture, so the
// script starts this several times.
#include <benchmark/benchmark.h>

#include <optional>

#include "baseline/RawShmGetImage.h"
#include "support/BenchApplication.h"
#include "support/BenchScene.h"

int main(int argc, char** argv) {
    bench::BenchApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::BenchScene scene;

    // Registration order is run order: ours runs before anything else in this process
    // has touched a picture-sized buffer.
    benchmark::RegisterBenchmark("capture_first/ours",
                                 [&scene](benchmark::State& state) {
                                     for (auto _ : state) scene.captureIntoView();
                                 })
        ->Iterations(1)
        ->Repetitions(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    std::optional<bench::RawShmGetImage> raw;
    benchmark::RegisterBenchmark("capture_first/raw_shm",
                                 [&scene, &raw](benchmark::State& state) {
                                     if (!raw)
                                         raw.emplace(scene.screenSize().width(),
                                                     scene.screenSize().height());
                                     for (auto _ : state) {
                                         raw->grab();
                                         benchmark::DoNotOptimize(raw->data());
                                     }
                                 })
        ->Repetitions(1)
        ->MinTime(0.05)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
