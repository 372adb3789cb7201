// A frame of the rush lane: the shipped course at its closest spacing and top speed, so the
// lane is full of rows, with a ship standing in the middle column pressing every box that
// comes down it. Game logic and physics per frame, and the heap allocations per frame (none in
// steady state). A second benchmark gives how much faster than real time the lane runs.
//
// Budgets (budget_ratio = measured cost / allowed cost, at most 1 passes):
// - a lane frame within 1 ms: the frame's game logic on a phone-class core at 60 fps, several
//   times slower than this one, with the rest of the 16.7 ms left to the draw and the system;
// - the run at least 100 times real time headless: long scripted runs and the course's
//   balancing sweeps play many minutes of game per test, and must stay seconds of wall time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/alloc_count.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "rush/course/block_cell.h"
#include "rush/course/block_row.h"
#include "rush/course/course_build.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_controller.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/player_controller.h"

namespace {

using namespace Rush;

// The ship's contact rules as far as the lane needs them: listed boxes are worn down, rows
// stop while one is pressed, energy is taken.
class PressingShip : public ff::Component {
 public:
  int32_t force = 54;
  float dmgSpeed = 10;
  int contacts = 0;
  void Awake() override { targets.reserve(8); }
  void OnTriggerEnter(ff::Collider& other) override {
    if (other.tag() != "Block" || !other.gameObject()->parent()) return;
    BlockCell* cell = other.gameObject()->parent()->GetComponent<BlockCell>();
    if (!cell) return;
    ++contacts;
    if (cell->type == BlockType::Energy) {
      if (auto* e = cell->energy.Get()) e->SetActive(false);
    } else if (cell->type == BlockType::Box) {
      targets.emplace_back(cell);
      if (auto* c = Ctrl()) c->rowCanMove = false;
    }
  }
  void OnTriggerExit(ff::Collider& other) override {
    if (other.tag() != "Block" || !other.gameObject()->parent()) return;
    BlockCell* cell = other.gameObject()->parent()->GetComponent<BlockCell>();
    for (size_t i = 0; i < targets.size(); ++i)
      if (targets[i].Get() == cell) {
        targets.erase(targets.begin() + static_cast<long>(i));
        break;
      }
  }
  void Update() override {
    const float dmg = ff::Time::deltaTime() * static_cast<float>(force) * dmgSpeed;
    for (size_t i = 0; i < targets.size();) {
      BlockCell* cell = targets[i].Get();
      if (!cell || cell->GetDamage(dmg)) {
        if (auto* c = Ctrl()) c->rowCanMove = true;
        targets.erase(targets.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  void LateUpdate() override {
    if (targets.empty())
      if (auto* c = Ctrl()) c->rowCanMove = true;
  }

 private:
  static RushController* Ctrl() {
    auto* m = RushManager::Instance();
    return m ? m->rushCtrl.Get() : nullptr;
  }
  std::vector<ff::Ref<BlockCell>> targets;
};

struct Lane {
  std::unique_ptr<ff::World> world;
  RushManager* manager = nullptr;
  PressingShip* ship = nullptr;
  CourseParts parts;

  explicit Lane(bool full) {
    ff::Log::SetStderr(false);
    world = std::make_unique<ff::World>();
    world->time().maximumDeltaTime = 1000.f;
    ff::Physics::Enable(*world);
    ff::Random::Seed(7);
    RushContent content;
    std::string error;
    if (!LoadRushContent(std::string(FF_BENCH_CONTENT_DIR), &content, &error)) {
      ff::Log::SetStderr(true);
      ff::Log::Error(error);
      std::abort();
    }
    if (full) {  // the closest spacing and top speed from the first row
      content.spawn.rowIntervalCount = content.spawn.minRowInterval;
      content.spawn.speed = content.spawn.maxSpeed;
    }
    world->BeginBatch();
    manager = world->CreateObject("RushManager")->AddComponent<RushManager>();
    manager->ApplyContent(content);
    world->EndBatch();
    ff::GameObject* game = world->CreateObject("RushGame");
    manager->RegisterRushGame(game);
    parts = BuildCourse(game, content);
    ff::GameObject* go = world->CreateObject("PlayerShip", game);
    go->AddComponent<PlayerController>();
    go->AddComponent<ff::Rigidbody>();
    auto* trigger = go->AddComponent<ff::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {10, 10};
    ship = go->AddComponent<PressingShip>();
    world->Frame(0);
  }
  ~Lane() {
    world.reset();
    ff::Log::SetStderr(true);
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world->Frame(1.f / 60.f);
  }
};

constexpr double kFrameBudgetUs = 1000.0;
constexpr double kRealTimeBudget = 100.0;  // at least this many times real time

void BM_RushFrameFullLanePressing(benchmark::State& state) {
  Lane lane(true);
  lane.Run(60);  // every row has gone round the lane: the steady state
  const long allocsBefore = fftest::AllocationCount();
  const int contactsBefore = lane.ship->contacts;
  const int outBefore = lane.manager->rowOutCount;
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    lane.world->Frame(1.f / 60.f);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  // Read before the counters below: each new counter is a heap allocation of its own.
  const long allocs = fftest::AllocationCount() - allocsBefore;
  const double us = seconds * 1e6 / static_cast<double>(state.iterations());
  state.counters["frame_us"] = us;
  state.counters["budget_us"] = kFrameBudgetUs;
  state.counters["budget_ratio"] = us / kFrameBudgetUs;
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
  state.counters["rowsInPlay"] = static_cast<double>(lane.parts.controller->Rows().size());
  state.counters["contacts/frame"] = benchmark::Counter(static_cast<double>(lane.ship->contacts - contactsBefore),
                                                        benchmark::Counter::kAvgIterations);
  state.counters["rowsOut/frame"] = benchmark::Counter(static_cast<double>(lane.manager->rowOutCount - outBefore),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RushFrameFullLanePressing)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// A minute of the shipped course from its first row, as fast as it goes.
void BM_RushMinuteAgainstRealTime(benchmark::State& state) {
  double game = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto lane = std::make_unique<Lane>(false);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    lane->Run(60);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    game += 60;
    state.PauseTiming();
    lane.reset();
    state.ResumeTiming();
  }
  const double times = wall > 0 ? game / wall : 0;
  state.counters["xRealTime"] = times;
  state.counters["budget_xRealTime"] = kRealTimeBudget;
  // Wall time per game second against the 1/100 s allowed.
  state.counters["budget_ratio"] = times > 0 ? kRealTimeBudget / times : 0;
}
BENCHMARK(BM_RushMinuteAgainstRealTime)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
