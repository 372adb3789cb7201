// Frames that change little, painted as the window paints them (Renderer::PaintChanges, only
// where the frame differs from the last), against the floor: three memcpy passes over a
// 1080x1920x4 frame, about what it costs just to move one frame's pixels to the screen.
// - the merge screen as busiest_frame_bench.cpp builds it, its payouts stopped and their labels
//   gone: nothing moves but the ship on the turntable (and its engine glow);
// - the same screen still: the game walks and the painter compares, nothing is painted.
// Both time the game's walk (BuildDrawList) and the paint, as busiest_frame_bench.cpp does;
// floor_ratio = draw_ms / floor_ms (at most 1 passes).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/game_scene_frame.h"
#include "core/game_manager.h"
#include "host/renderer.h"
#include "host/text.h"
#include "tests/support/alloc_count.h"

namespace {

constexpr size_t kFrameBytes = size_t{ff::kScreenWidth} * ff::kScreenHeight * 4;

// Three passes over a frame's bytes, as a present of a software frame takes them.
void ThreeFrameCopies(std::vector<uint8_t>& a, std::vector<uint8_t>& b, std::vector<uint8_t>& c) {
  std::memcpy(b.data(), a.data(), kFrameBytes);
  std::memcpy(c.data(), b.data(), kFrameBytes);
  std::memcpy(a.data(), c.data(), kFrameBytes);
  benchmark::DoNotOptimize(a.data());
  benchmark::ClobberMemory();
}

// The floor in ms, the fastest of a few tries (the machine is shared).
double FloorMs() {
  std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2), c(kFrameBytes, 3);
  double best = 1e9;
  for (int i = 0; i < 30; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    ThreeFrameCopies(a, b, c);
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_FloorThreeFrameCopies(benchmark::State& state) {
  std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2), c(kFrameBytes, 3);
  for (auto _ : state) ThreeFrameCopies(a, b, c);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_FloorThreeFrameCopies)->Unit(benchmark::kMillisecond);

enum class Motion { OnlyShipTurns, Still };

void DrawChanges(benchmark::State& state, Motion motion) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ffbench::MergeFrame f;
  // No cell pays any more: the money stays, and the labels in flight rise out and go.
  Script::GameManager::Instance()->interval = 1e9f;
  f.Warm(60 * 5);
  ff::host::Fonts fonts;
  fonts.Open();
  ff::host::OffscreenTarget target(fonts);
  if (!target.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  ff::host::Renderer& r = target.renderer();
  for (int i = 0; i < 60; ++i) {
    f.Step();
    f.BuildList();
    r.PaintChanges(f.list());
  }
  const double floorMs = FloorMs();
  long allocs = 0;
  double seconds = 0, listSeconds = 0;
  int64_t damaged = 0, boxes = 0, painted = 0;
  const size_t restores = r.LayerRestores(), builds = r.LayerBuilds();
  for (auto _ : state) {
    if (motion == Motion::OnlyShipTurns) f.Step();
    const long before = fftest::AllocationCount();
    const auto t0 = std::chrono::steady_clock::now();
    f.BuildList();
    const auto tl = std::chrono::steady_clock::now();
    painted += r.PaintChanges(f.list());
    const auto t1 = std::chrono::steady_clock::now();
    listSeconds += std::chrono::duration<double>(tl - t0).count();
    allocs += fftest::AllocationCount() - before;
    const double s = std::chrono::duration<double>(t1 - t0).count();
    seconds += s;
    state.SetIterationTime(s);
    damaged += r.damage().Area();
    boxes += static_cast<int64_t>(r.damage().boxes().size());
    benchmark::DoNotOptimize(target.surface()->pixels);
  }
  if (const char* dir = std::getenv("FF_BENCH_PNG"))
    r.SavePng(std::string(dir) + (motion == Motion::Still ? "/merge_still.png" : "/merge_ship_turns.png"));
  const double frames = static_cast<double>(state.iterations());
  const double ms = seconds * 1e3 / frames;
  state.counters["draw_ms"] = ms;
  state.counters["list_ms"] = listSeconds * 1e3 / frames;  // of draw_ms, the game's walk
  state.counters["floor_ms"] = floorMs;
  state.counters["floor_ratio"] = ms / floorMs;
  state.counters["painted_share"] = static_cast<double>(painted) / frames;  // frames with anything painted
  state.counters["damaged_px"] = static_cast<double>(damaged) / frames;
  state.counters["boxes"] = static_cast<double>(boxes) / frames;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  // Boxes restored from the kept layer, and layers painted anew, per frame.
  state.counters["layer_restores"] = static_cast<double>(r.LayerRestores() - restores) / frames;
  state.counters["layer_builds"] = static_cast<double>(r.LayerBuilds() - builds) / frames;
}

void BM_MergeScreenOnlyShipTurns(benchmark::State& state) { DrawChanges(state, Motion::OnlyShipTurns); }
BENCHMARK(BM_MergeScreenOnlyShipTurns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_MergeScreenStill(benchmark::State& state) { DrawChanges(state, Motion::Still); }
BENCHMARK(BM_MergeScreenStill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
