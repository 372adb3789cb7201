// One frame of the merge mode as the game plays it: the whole game scene built from the shipped
// content, a full bag whose twelve cells pay in turn so that a rising label of every cell is in
// flight (12 of the 13 pooled labels), the top ship turning on the turntable with its engine
// boosts. Measured: the game's logic (World::Frame), then the same with the painter's walk
// (BuildDrawList) that the host runs after it; each with its heap allocations per frame (none
// in steady state) and beside the 16.7 ms frame budget of 60 frames a second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/ad_manager.h"
#include "core/camera_rig.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/popup_manager.h"
#include "core/save_manager.h"
#include "core/scene_content.h"
#include "core/ui_manager.h"
#include "merge/content.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/merge_manager.h"
#include "merge/ship_art.h"
#include "merge/ui/merge_ui.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rush/course/rush_manager.h"
#include "tests/support/alloc_count.h"  // counts every heap allocation of this executable

namespace {

using namespace Script;
using namespace Script::Merge;

constexpr float kDt = 1.f / 60.f;
constexpr double kBudgetMs = 1000.0 / 60.0;

class MergeFrame {
 public:
  MergeFrame() {
    ff::Log::SetStderr(false);
    // A save store of its own in a fresh temporary folder, never the player's.
    char folder[] = "/tmp/ff-merge-bench-XXXXXX";
    if (!mkdtemp(folder) || !store_.Open(folder)) std::abort();
    dir_ = folder;
    previous_ = ff::SetPrefs(&store_);
    auto content = std::make_shared<GameContent>();
    std::string error;
    if (!LoadContent(std::string(FF_SOURCE_DIR) + "/content", content.get(), &error)) std::abort();
    InstallContent(content);
    auto scene = std::make_shared<SceneContent>();
    if (!LoadSceneContent(std::string(FF_SOURCE_DIR) + "/content", scene.get(), &error)) std::abort();
    InstallSceneContent(scene);
    store_.SetInt("FirstPlay", 1);
    store_.SetInt("TopLv", 13);
    store_.SetInt("PlayerShip", 14);  // the largest model
    store_.SetString("MergeBag", "1,2,3,4,5,6,7,8,9,10,11,12,");
    store_.Save();
    ff::Clock::SetStart(*ff::DateTime::Make(2026, 12, 20, 10, 0, 0));

    world_ = std::make_unique<ff::World>();
    world_->BeginBatch();
    world_->CreateObject("SaveManager")->AddComponent<SaveManager>();
    gm_ = world_->CreateObject("GameManager")->AddComponent<GameManager>();
    world_->CreateObject("AdManager")->AddComponent<Monetize::AdManager>();
    world_->EndBatch();
    ShipArt::RegisterIcons(*content->allItem);
    BuildGameScene(*world_);
    // Twelve cells, one paying every twelfth of the interval: a label of each always rising.
    gm_->interval = 0.96f;
    Step();
    BagRef bag = InventoryManager::Instance()->tempbag;
    for (size_t i = 0; i < bag->itemList.size(); ++i)
      bag->itemList[i].generateCount = gm_->interval * static_cast<float>(i) / 12.f;
    // Long enough for every pool, buffer and cache to reach its size (a pool trim included).
    for (int i = 0; i < 60 * 25; ++i) {
      Step();
      ff::BuildDrawList(*world_, list_);
    }
  }
  ~MergeFrame() {
    world_.reset();
    GameManager::ResetForTests();
    UIManager::ClearSlot();
    PopupManager::ResetForTests();
    MergeManager::ClearSlot();
    MergeController::ClearSlot();
    InventoryManager::ClearSlot();
    CameraRig::ClearSlot();
    Rush::RushManager::ClearSlot();
    Monetize::AdManager::ResetForTests();
    InstallContent(nullptr);
    InstallSceneContent(nullptr);
    ff::SetPrefs(previous_);
    store_.Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ff::Clock::StartFromSystem();
    ff::Log::SetStderr(true);
  }

  void Step() {
    ff::Input::BeginFrame(kDt);
    world_->Frame(kDt);
  }
  void Paint() { ff::BuildDrawList(*world_, list_); }
  int LabelsInFlight() const {
    int n = 0;
    const auto* ui = UIManager::Instance();
    const auto* hud = ui ? ui->mergeUI.Get() : nullptr;
    if (const ff::GameObject* effects = hud ? hud->effectTransform.Get() : nullptr)
      for (const ff::GameObject* c : effects->children()) n += c->activeSelf() && c->name == "MoneyLabel";
    return n;
  }

 private:
  ff::PrefStore store_;
  ff::PrefStore* previous_ = nullptr;
  std::string dir_;
  std::unique_ptr<ff::World> world_;
  GameManager* gm_ = nullptr;
  ff::DrawList list_;
};

void Report(benchmark::State& state, double seconds, long allocs, int labels) {
  const double frames = static_cast<double>(state.iterations());
  const double us = seconds * 1e6 / frames;
  state.counters["frame_us"] = us;
  state.counters["budget_us"] = kBudgetMs * 1000.0;
  state.counters["budget_pct"] = 100.0 * us / (kBudgetMs * 1000.0);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
  state.counters["labels_in_flight"] = labels;
}

void BM_MergeFrameLogic(benchmark::State& state) {
  MergeFrame f;
  int labels = 0;
  const long before = fftest::AllocationCount();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.Step();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    labels = std::max(labels, f.LabelsInFlight());
  }
  Report(state, seconds, fftest::AllocationCount() - before, labels);
}
BENCHMARK(BM_MergeFrameLogic);

void BM_MergeFrameLogicAndDrawList(benchmark::State& state) {
  MergeFrame f;
  int labels = 0;
  const long before = fftest::AllocationCount();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    f.Step();
    f.Paint();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    labels = std::max(labels, f.LabelsInFlight());
  }
  Report(state, seconds, fftest::AllocationCount() - before, labels);
}
BENCHMARK(BM_MergeFrameLogicAndDrawList);

}  // namespace
