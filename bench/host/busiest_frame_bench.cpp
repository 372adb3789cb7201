// The busiest frames of the game drawn at 1080x1920 through the host's paint path: the game
// scene's draw list (BuildDrawList) painted by host::Renderer. On a machine whose only GL is a
// software one the window draws with SDL's software renderer, the same code the headless host
// paints its offscreen surface with, so that surface is what is measured here; whatever the
// host's renderer and text drawing do is measured as they are.
// - the merge screen: a full bag with a rising label of every cell, the top ship turning, and
//   the shop open over it (its show played out);
// - an endless run on a full lane (closest rows at top speed), the ship pressing boxes.
// The game steps between two painted frames outside the timing, so every frame has moved.
//
// Budget: 4 ms a drawn frame. At 60 fps the frame has 16.7 ms; the game's logic takes its 1 ms
// and the window's present and the system take their share; a quarter of the frame is what the
// draw may take on one core and still leave the window's CPU share small.
// budget_ratio = draw_ms / budget_ms (at most 1 passes). x_floor = draw_ms / the floor measured
// in this run, three memcpy passes over one frame in cache (bench/support/frame_floor.h), the
// stricter of its two forms; x_floor_cold against the frame out of cache. Goal: at most 4.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/support/frame_floor.h"
#include "bench/support/game_scene_frame.h"
#include "host/renderer.h"
#include "host/text.h"
#include "tests/support/alloc_count.h"

namespace {

constexpr double kBudgetMs = 4.0;

enum class Screen { Merge, MergeWithShop, FullLaneRun };

void DrawBusiest(benchmark::State& state, Screen screen) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ffbench::MergeFrame f;
  const bool ready = screen == Screen::Merge           ? true
                     : screen == Screen::MergeWithShop ? f.OpenShop()
                                                       : f.StartEndlessRun();
  if (!ready) {
    state.SkipWithError(screen == Screen::MergeWithShop ? "the shop did not open" : "the run did not start");
    return;
  }
  ff::host::Fonts fonts;
  fonts.Open();  // as the headless host does: without a font the texts are left out
  ff::host::OffscreenTarget target(fonts);
  if (!target.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  ff::host::Renderer& r = target.renderer();
  // A second of painted frames first: every texture uploaded, every label and sprite cached.
  for (int i = 0; i < 60; ++i) {
    f.Step();
    f.BuildList();
    r.Paint(f.list());
  }
  long allocs = 0;
  double seconds = 0, listSeconds = 0;
  size_t commands = 0;
  for (auto _ : state) {
    f.Step();
    const long before = fftest::AllocationCount();
    const auto t0 = std::chrono::steady_clock::now();
    f.BuildList();
    const auto t1 = std::chrono::steady_clock::now();
    r.Paint(f.list());
    const auto t2 = std::chrono::steady_clock::now();
    allocs += fftest::AllocationCount() - before;
    const double s = std::chrono::duration<double>(t2 - t0).count();
    listSeconds += std::chrono::duration<double>(t1 - t0).count();
    seconds += s;
    state.SetIterationTime(s);
    benchmark::DoNotOptimize(target.surface()->pixels);
    commands = f.list().items().size();
  }
  // FF_BENCH_PNG=<folder>: the last frame painted, saved there, to compare two builds by eye.
  if (const char* dir = std::getenv("FF_BENCH_PNG"))
    r.SavePng(std::string(dir) + (screen == Screen::Merge           ? "/merge.png"
                                  : screen == Screen::MergeWithShop ? "/merge_shop.png"
                                                                    : "/rush.png"));
  const double frames = static_cast<double>(state.iterations());
  const double ms = seconds * 1e3 / frames;
  state.counters["draw_ms"] = ms;
  state.counters["list_ms"] = listSeconds * 1e3 / frames;  // of draw_ms, the game's walk
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["budget_ratio"] = ms / kBudgetMs;
  // Measured once a run, after the frames: the same machine state as the frames had.
  static const double floorMs = ffbench::FrameFloor::MeasureMs(true), coldFloorMs = ffbench::FrameFloor::MeasureMs(false);
  state.counters["floor_ms"] = floorMs;
  state.counters["x_floor"] = ms / floorMs;
  state.counters["x_floor_cold"] = ms / coldFloorMs;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["commands"] = static_cast<double>(commands);
  if (screen != Screen::FullLaneRun) {
    state.counters["labels_in_flight"] = f.LabelsInFlight();
    state.counters["popups"] = f.ShownPopups();
  } else {
    state.counters["rows_in_play"] = f.RowsInPlay();
    state.counters["run_in_play"] = f.RunInPlay();
  }
}

// The same merge screen without the popup, to see what the popup adds.
void BM_MergeScreenDrawn(benchmark::State& state) { DrawBusiest(state, Screen::Merge); }
BENCHMARK(BM_MergeScreenDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_BusiestMergeScreenWithShopDrawn(benchmark::State& state) { DrawBusiest(state, Screen::MergeWithShop); }
BENCHMARK(BM_BusiestMergeScreenWithShopDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_BusiestRushFullLaneDrawn(benchmark::State& state) { DrawBusiest(state, Screen::FullLaneRun); }
BENCHMARK(BM_BusiestRushFullLaneDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
