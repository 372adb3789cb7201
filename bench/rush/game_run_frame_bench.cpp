// A frame of an endless run inside the whole game scene (bench/support/game_scene_frame.h): the
// run started by its button, the lane at its closest rows and top speed, the saved top-level
// ship with its shield pressing every box down the middle column, the rush HUD counting. Game
// logic per frame (World::Frame), its heap allocations (none in steady state), and how many
// times real time such a run plays headless.
//
// Budgets as the lane frame's beside it: 1 ms a frame (budget_ratio = frame_us / budget_us),
// and at least 100 times real time (x_real_time; the frame's 1/60 s of game over its wall time).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/game_scene_frame.h"
#include "tests/support/alloc_count.h"

namespace {

constexpr double kBudgetUs = 1000.0;
constexpr double kRealTimeBudget = 100.0;

void BM_GameSceneEndlessRunFrame(benchmark::State& state) {
  ffbench::MergeFrame f;
  // A first run, long and left by its game over, takes the scene's own lists to their size (the
  // sound history, the physics lists of a lane of grown rows) and sets a best this run will not
  // reach. The frames measured are the second run's from 18 s on, while its rows still grow.
  if (!f.StartEndlessRun()) {
    state.SkipWithError("the run did not start");
    return;
  }
  for (int i = 0; i < 60 * 210; ++i) f.Step();
  if (auto* manager = ::Rush::RushManager::Instance()) manager->GameOver();
  f.Warm(60 * 3);
  if (!f.StartEndlessRun()) {
    state.SkipWithError("the second run did not start");
    return;
  }
  f.Warm(60 * 10);  // the pools of the run's floating numbers at their size
  const long before = fftest::AllocationCount();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.Step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // Read before the counters below: each new counter is a heap allocation of its own.
  const long allocs = fftest::AllocationCount() - before;
  const double frames = static_cast<double>(state.iterations());
  const double us = seconds * 1e6 / frames;
  state.counters["frame_us"] = us;
  state.counters["budget_us"] = kBudgetUs;
  state.counters["budget_ratio"] = us / kBudgetUs;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["x_real_time"] = us > 0 ? (1e6 / 60.0) / us : 0;
  state.counters["budget_x_real_time"] = kRealTimeBudget;
  state.counters["rows_in_play"] = f.RowsInPlay();
  state.counters["run_in_play"] = f.RunInPlay();
}
BENCHMARK(BM_GameSceneEndlessRunFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
