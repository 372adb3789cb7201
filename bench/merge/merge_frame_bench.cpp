// One frame of the merge mode as the game plays it (bench/support/game_scene_frame.h): the whole
// game scene from the shipped content, a full bag with a rising label of every cell in flight,
// the top ship turning. Measured: the game's logic (World::Frame), then the same with the
// painter's walk (BuildDrawList) that the host runs after it; each with its heap allocations
// per frame (none in steady state).
//
// Budget: 1 ms for either. A phone-class core runs this code several times slower than a desktop
// core, and a 60 fps frame (16.7 ms) must also hold the draw, the audio and the system's own
// work; 1 ms here leaves that room. budget_ratio = frame_us / budget_us (at most 1 passes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/support/game_scene_frame.h"
#include "tests/support/alloc_count.h"  // counts every heap allocation of this executable

namespace {

constexpr double kBudgetUs = 1000.0;

void Report(benchmark::State& state, double seconds, long allocs, int labels) {
  const double frames = static_cast<double>(state.iterations());
  const double us = seconds * 1e6 / frames;
  state.counters["frame_us"] = us;
  state.counters["budget_us"] = kBudgetUs;
  state.counters["budget_ratio"] = us / kBudgetUs;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["labels_in_flight"] = labels;
}

template <bool kWithDrawList>
void MergeFrameBench(benchmark::State& state) {
  ffbench::MergeFrame f;
  int labels = 0;
  const long before = fftest::AllocationCount();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.Step();
    if constexpr (kWithDrawList) f.BuildList();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    labels = std::max(labels, f.LabelsInFlight());
  }
  Report(state, seconds, fftest::AllocationCount() - before, labels);
}

void BM_MergeFrameLogic(benchmark::State& state) { MergeFrameBench<false>(state); }
BENCHMARK(BM_MergeFrameLogic)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void BM_MergeFrameLogicAndDrawList(benchmark::State& state) { MergeFrameBench<true>(state); }
BENCHMARK(BM_MergeFrameLogicAndDrawList)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace
