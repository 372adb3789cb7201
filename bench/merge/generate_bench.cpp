// One frame of the bag's money generation over a full bag: the common frame (every cell counts)
// and the frame in which every cell pays (money, the HUD's label and refresh per cell).
#include <benchmark/benchmark.h>

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "merge/inventory_manager.h"
#include "merge/ui/merge_ui.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

using namespace Script;
using namespace Script::Merge;

struct FullBag {
  explicit FullBag(int cells) {
    ff::Log::SetStderr(false);
    world.BeginBatch();
    gm = world.CreateObject("GameManager")->AddComponent<GameManager>();
    auto* ui = world.CreateObject("UIManager")->AddComponent<UIManager>();
    auto* hud = world.CreateObject("MergeHud")->AddComponent<Script::Merge::UI::MergeUI>();
    inv = world.CreateObject("InventoryManager")->AddComponent<InventoryManager>();
    world.EndBatch();
    ui->mergeUI = ff::Ref<ff::Component>(hud);
    gm->interval = 5.f;
    bag = std::make_shared<InventoryData_SO>();
    for (int i = 0; i < cells; ++i) {
      auto item = std::make_shared<ItemData_SO>();
      item->itemLv = 1 + i % 14;
      bag->itemList.emplace_back(item);
    }
  }
  ~FullBag() {
    GameManager::ResetForTests();
    ff::Log::SetStderr(true);
  }
  ff::World world;
  GameManager* gm = nullptr;
  InventoryManager* inv = nullptr;  // shows each payout's label, as in the merge scene
  BagRef bag;
};

void BM_GenerateResourcesCounting(benchmark::State& state) {
  FullBag f(static_cast<int>(state.range(0)));
  f.world.time().deltaTime = 1.f / 60.f;
  for (auto _ : state) {
    f.bag->GenerateResources(f.inv);
    if (f.bag->itemList[0].generateCount > 4.f)  // keep every frame a counting one
      for (auto& c : f.bag->itemList) c.generateCount = 0;
    benchmark::DoNotOptimize(f.bag->itemList.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateResourcesCounting)->Arg(12)->Arg(48);

void BM_GenerateResourcesEveryCellPays(benchmark::State& state) {
  FullBag f(static_cast<int>(state.range(0)));
  f.world.time().deltaTime = 5.f;
  for (auto _ : state) {
    f.bag->GenerateResources(f.inv);
    benchmark::DoNotOptimize(GameManager::Money);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GenerateResourcesEveryCellPays)->Arg(12)->Arg(48);

}  // namespace
