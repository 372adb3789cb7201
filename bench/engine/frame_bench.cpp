#include <benchmark/benchmark.h>

#include "platform/scene.h"

namespace {

// A component with every per-frame hook doing a little work, as game components do.
class Busy : public ff::Component {
 public:
  void Start() override { value = 1; }
  void FixedUpdate() override { value += 0.5f; }
  void Update() override { transform().localPosition.x += value * 0.001f; }
  void LateUpdate() override { value *= 0.999f; }
  float value = 0;
};

void BM_FrameOf1000Objects(benchmark::State& state) {
  ff::World world;
  world.time().fixedDeltaTime = 0.02f;
  for (int i = 0; i < 1000; ++i) world.CreateObject("o")->AddComponent<Busy>();
  world.Frame(0.02f);  // every Start runs in the first frame
  for (auto _ : state) {
    world.Frame(0.02f);  // one physics step per frame: every hook runs
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
// Time per iteration is the cost of one frame.
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
