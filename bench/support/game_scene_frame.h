#pragma once
// The whole game scene as the app builds it, headless, from the shipped content, set up for the
// busiest frames the game plays: a full bag whose twelve cells pay in turn so that a rising
// label of every cell is in flight (12 of the 13 pooled labels), the top ship turning on the
// turntable with its engine boosts. From there a benchmark may open the shop over it, or start
// an endless run on a lane at its closest row spacing and top speed, the ship pressing every
// box that comes down the middle column. Shared by the merge and the host benchmarks.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/ad_manager.h"
#include "ads/tracking_proxy.h"
#include "core/content_slot.h"
#include "core/art/ship_art.h"
#include "core/game_content.h"
#include "core/game_manager.h"
#include "core/ground_scene.h"
#include "core/popup_manager.h"
#include "core/scene_content.h"
#include "core/ui_manager.h"
#include "game/game_scene.h"
#include "merge/inventory_manager.h"
#include "merge/ui/merge_ui.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/view.h"
#include "rush/course/rush_content.h"
#include "rush/course/rush_controller.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/hud_content.h"
#include "rush/ship/rush_ui.h"

namespace ffbench {

class MergeFrame {
 public:
  static constexpr float kDt = 1.f / 60.f;

  MergeFrame() {
    using namespace Script;
    using namespace Script::Merge;
    ff::Log::SetStderr(false);
    // A save store of its own in a fresh temporary folder, never the player's.
    char folder[] = "/tmp/ff-merge-bench-XXXXXX";
    if (!mkdtemp(folder) || !store_.Open(folder)) std::abort();
    dir_ = folder;
    previousDataDir_ = ff::App::DataDir();
    ff::App::SetDataDir(dir_);  // the analytics log goes there too
    previous_ = ff::SetPrefs(&store_);
    const std::string contentDir = std::string(FF_SOURCE_DIR) + "/content";
    ff::App::SetContentDir(contentDir);
    auto content = std::make_shared<GameContent>();
    std::string error;
    if (!LoadContent(contentDir, content.get(), &error)) Fail(error);
    InstallContent(content);
    auto scene = std::make_shared<SceneContent>();
    if (!LoadSceneContent(contentDir, scene.get(), &error)) Fail(error);
    InstallSceneContent(scene);
    // The run's lane full from its first row: the closest spacing at the top speed.
    auto rush = std::make_shared<::Rush::RushContent>();
    if (!::Rush::LoadRushContent(contentDir, rush.get(), &error)) Fail(error);
    rush->spawn.rowIntervalCount = rush->spawn.minRowInterval;
    rush->spawn.speed = rush->spawn.maxSpeed;
    ::Rush::InstallRushContent(rush);
    auto hud = std::make_shared<::Rush::RushHudContent>();
    if (!::Rush::LoadRushHudContent(contentDir, hud.get(), &error)) Fail(error);
    ::Rush::InstallRushHudContent(hud);

    store_.SetInt("FirstPlay", 1);
    store_.SetInt("TopLv", 13);
    store_.SetInt("PlayerShip", 14);  // the largest model
    store_.SetString("MergeBag", "1,2,3,4,5,6,7,8,9,10,11,12,");
    store_.Save();
    ff::Clock::SetStart(*ff::DateTime::Make(2026, 12, 20, 10, 0, 0));

    world_ = std::make_unique<ff::World>();
    world_->AddFrameHook([](float dt) { ff::Clock::Advance(dt); });
    // What the loading scene leaves to the game scene.
    world_->BeginBatch();
    gm_ = BuildGameState(*world_, &Tracking::TrackingProxy::Track);
    world_->CreateObject("AdManager")->AddComponent<Monetize::AdManager>();
    world_->EndBatch();
    ShipArt::RegisterIcons(*content->allItem);
    parts_ = BuildGameScene(*world_);
    // Twelve cells, one paying every twelfth of the interval: a label of each always rising.
    gm_->interval = 0.96f;
    Step();
    BagRef bag = InventoryManager::Instance()->tempbag;
    for (size_t i = 0; i < bag->itemList.size(); ++i)
      bag->itemList[i].generateCount = gm_->interval * static_cast<float>(i) / 12.f;
    // Long enough for every pool, buffer and cache to reach its size (a pool trim included).
    Warm(60 * 25);
  }
  ~MergeFrame() {
    using namespace Script;
    using namespace Script::Merge;
    // The world gone leaves every single-instance slot empty; only class-level values stay.
    world_.reset();
    GameManager::ResetForTests();
    Monetize::AdManager::ResetForTests();
    ResetInstalledContent();
    ff::SetPrefs(previous_);
    store_.Close();
    ff::App::SetDataDir(previousDataDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ff::Clock::StartFromSystem();
    ff::Log::SetStderr(true);
  }
  MergeFrame(const MergeFrame&) = delete;
  MergeFrame& operator=(const MergeFrame&) = delete;

  void Step() {
    ff::Input::BeginFrame(kDt);
    world_->Frame(kDt);
  }
  // Frames with the painter's walk after each, as the host runs them.
  void Warm(int frames) {
    for (int i = 0; i < frames; ++i) {
      Step();
      ff::BuildDrawList(*world_, list_);
    }
  }
  void BuildList() { ff::BuildDrawList(*world_, list_); }
  const ff::DrawList& list() const { return list_; }
  ff::World& world() { return *world_; }

  int LabelsInFlight() const {
    const auto* ui = Script::UIManager::Instance();
    const auto* hud = ui ? ui->Hud<Script::Merge::UI::MergeUI>(Script::UIType::merge) : nullptr;
    int n = 0;
    if (const ff::GameObject* effects = hud ? hud->effectTransform.Get() : nullptr)
      for (const ff::GameObject* c : effects->children()) n += c->activeSelf() && c->name == "MoneyLabel";
    return n;
  }

  // The shop over the merge screen, its show played out.
  bool OpenShop() {
    auto* popups = Script::PopupManager::Instance();
    if (!popups) return false;
    popups->OpenShopPopup();
    Warm(60);
    return ShownPopups() > 0;
  }
  int ShownPopups() {
    ff::ViewSystem* vs = ff::ViewSystem::current();
    if (!vs) return 0;
    int n = 0;
    for (const ff::GameObject* ch : vs->popupLayer()->children())
      n += ch->activeSelf() && !ch->destroyPending() && ch->GetComponent<ff::Popup>() != nullptr;
    return n;
  }

  // An endless run as its button starts it: the fade, the clone of the run, the rush HUD; then
  // frames until the lane has filled with rows.
  bool StartEndlessRun() {
    auto* ui = Script::UIManager::Instance();
    auto* hud = ui ? ui->Hud<Script::Merge::UI::MergeUI>(Script::UIType::merge) : nullptr;
    if (!hud) return false;
    hud->StartRushInf();
    Warm(60 * 8);
    return RunInPlay();
  }
  bool RunInPlay() const {
    const auto* m = ::Rush::RushManager::Instance();
    return m && m->rushCtrl.Get() != nullptr;
  }
  int RowsInPlay() const {
    const auto* m = ::Rush::RushManager::Instance();
    const auto* c = m ? m->rushCtrl.Get() : nullptr;
    return c ? static_cast<int>(c->Rows().size()) : 0;
  }

 private:
  [[noreturn]] static void Fail(const std::string& error) {
    ff::Log::SetStderr(true);
    ff::Log::Error(error);
    std::abort();
  }

  ff::PrefStore store_;
  ff::PrefStore* previous_ = nullptr;
  std::string dir_;
  std::string previousDataDir_;
  std::unique_ptr<ff::World> world_;
  Script::GameManager* gm_ = nullptr;
  Script::GameSceneParts parts_;
  ff::DrawList list_;
};

}  // namespace ffbench
