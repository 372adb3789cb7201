// The floor of a drawn frame (bench/support/frame_floor.h): three memcpy passes over one
// 1080x1920x4 frame, in cache and out of it. The drawn-frame benchmarks report their ratio to
// it as x_floor.
#include <benchmark/benchmark.h>

#include "bench/support/frame_floor.h"

namespace {

void Floor(benchmark::State& state, bool inCache) {
  ffbench::FrameFloor f(inCache);
  f.ThreePasses();
  for (auto _ : state) {
    f.ThreePasses();
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 *
                          static_cast<int64_t>(ffbench::FrameFloor::kFrameBytes));
}

void BM_FloorThreeFramePassesInCache(benchmark::State& state) { Floor(state, true); }
BENCHMARK(BM_FloorThreeFramePassesInCache)->Unit(benchmark::kMillisecond);

void BM_FloorThreeFramePassesOutOfCache(benchmark::State& state) { Floor(state, false); }
BENCHMARK(BM_FloorThreeFramePassesOutOfCache)->Unit(benchmark::kMillisecond);

}  // namespace
