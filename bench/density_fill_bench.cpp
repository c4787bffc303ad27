// The start-up fill of the 256^3 density volume, on every core and on one.
#include <benchmark/benchmark.h>
#include <tbb/task_arena.h>

#include <thread>

#include "volume/density.hpp"

namespace {

using namespace veltrane;

void BM_DensityFill(benchmark::State& state) {
  OpenSimplexNoise noise(VOLUME_NOISE_SEED);
  tbb::task_arena arena(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    DensityData data = arena.execute(
        [&] { return fill_volume(noise, VOLUME_RADIUS, VOLUME_NOISE_SCALE); });
    benchmark::DoNotOptimize(data.values().data());
  }
}

BENCHMARK(BM_DensityFill)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
