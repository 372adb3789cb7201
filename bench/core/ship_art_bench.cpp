// Start-up cost of the generated ship art: building a level's mesh, painting its icon, and
// every shipped level's icon at once (what the game does before its first frame).
#include <benchmark/benchmark.h>

#include "core/art/ship_art.h"

namespace {

using namespace Script::Merge;

// The top level's look: the largest mesh.
const ShipLook kTop{7, 8, 4, 4};

void BM_BuildMeshTopLevel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ShipArt::BuildMesh(kTop, 14));
}
BENCHMARK(BM_BuildMeshTopLevel);

void BM_RenderIconTopLevel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ShipArt::RenderIcon(kTop, 14));
}
BENCHMARK(BM_RenderIconTopLevel)->Unit(benchmark::kMillisecond);

void BM_RenderIconFirstLevel(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ShipArt::RenderIcon({1, 0, 1, 0}, 1));
}
BENCHMARK(BM_RenderIconFirstLevel)->Unit(benchmark::kMillisecond);

}  // namespace
