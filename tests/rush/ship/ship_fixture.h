#pragma once
// The rush ship on a fresh installation per test (the course fixture's data folder, store,
// world with physics and seeded generator), with the ship built as the game builds it. Frames
// and physics steps are both 1/64 s, so every frame has exactly one physics step and frame
// sums stay exact in binary.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_manager.h"
#include "core/popup_manager.h"
#include "core/ui_manager.h"
#include "platform/audio.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/ship/character_stats.h"
#include "rush/ship/player_controller.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_stage_popup.h"
#include "rush/ship/rush_ui.h"
#include "rush/ship/ship_build.h"
#include "tests/rush/course/course_fixture.h"

namespace fftest {

constexpr float kStep = 1.f / 64.f;

// The stage popup's two outcomes, as the opener calls them.
class RecordingStagePopup : public RushStagePopup {
 public:
  void Success() override { outcome += "Success;"; }
  void Fail() override { outcome += "Fail;"; }
  std::string outcome;
};

// A rush HUD that records what the run's ship and the rush manager tell it, then does it.
class RecordingRushHud : public RushUI {
 public:
  void RegisterShip(PlayerController& ship) override {
    calls.emplace_back("register");
    if (onRegister) onRegister(ship);
    RushUI::RegisterShip(ship);
  }
  void RemoveShipReceiver() override {
    calls.emplace_back("remove");
    RushUI::RemoveShipReceiver();
  }
  void UnRegisterPlayer() override {
    calls.emplace_back("release");
    RushUI::UnRegisterPlayer();
  }
  void UpdateText() override {
    calls.emplace_back("text");
    RushUI::UpdateText();
  }
  std::vector<std::string> calls;
  std::function<void(PlayerController&)> onRegister;
};

// Simple round values for the ship: easy to reason about in a test.
inline ShipSettings MakeShipSettings() {
  ShipSettings s;
  s.dmgSpeed = 16;  // a quarter of shield a frame per box at 1/64 s
  s.position = {0, 20, 0};
  s.triggerSize = {10, 10};
  s.modelSize = 12;
  s.shieldRadius = 9;
  s.fresnelPower = 1.5f;
  return s;
}

class ShipTest : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    world_->time().fixedDeltaTime = kStep;
  }

  void Step(int n = 1) { Frames(n, kStep); }

  // A run with no rows coming: the manager, the rush game and a controller whose queue stays
  // empty, so only the cells a test places meet the ship.
  RushController* EmptyLane() {
    if (!manager_) MakeManager();
    game_ = world_->CreateObject("RushGame");
    manager_->RegisterRushGame(game_);
    ctrl_ = world_->CreateObject("RushController", game_)->AddComponent<RushController>();
    ctrl_->rowInterval = 20;
    return ctrl_;
  }

  // The ship as the game builds it, in the current rush game; its first frame is run.
  PlayerController* BuildShip() {
    ship_ = BuildPlayerShip(game_, settings_);
    stats_ = ship_->stats.Get();
    world_->Frame(0);
    return ship_;
  }

  // A cell of the course's template at a world position: a box of that strength, or an energy
  // cell of that number.
  BlockCell* MakeCell(ff::Vector3 at, BlockType type = BlockType::Box, int32_t number = 10) {
    if (!cellTemplate_) cellTemplate_ = MakeCellTemplate(content_.cell, MakeStrengthMaterials(content_.cell));
    ff::GameObject* go = cellTemplate_.Clone(at, {}, game_);
    auto* cell = go->GetComponent<BlockCell>();
    cell->ChangeType(type);
    if (type == BlockType::Energy) {
      cell->SetEnergyCount(number);
    } else {
      cell->SetStrength(number);
    }
    return cell;
  }
  // A cell just above the ship, overlapping its trigger by one unit.
  BlockCell* CellOnShip(float x = 0, BlockType type = BlockType::Box, int32_t number = 10) {
    const float top = settings_.position.y + settings_.triggerSize.y / 2;
    return MakeCell({x, top + content_.cell.size / 2 - 1, 0}, type, number);
  }
  // A barrier piece: a trigger tagged "Barrier" of that size.
  ff::GameObject* MakeBarrier(ff::Vector3 centre, ff::Vector2 size) {
    ff::GameObject* go = world_->CreateObject("Barrier", game_);
    go->tag = "Barrier";
    go->transform.SetPosition(centre);
    auto* c = go->AddComponent<ff::BoxCollider>();
    c->isTrigger = true;
    c->size = size;
    return go;
  }

  ff::Vector3 ShipAt() const { return ship_->transform().Position(); }

  // The view manager with a recording rush HUD registered as the rush view's, as the game
  // scene's HUD registers itself (its view authored hidden).
  RecordingRushHud* MakeRecordingHud() {
    world_->BeginBatch();
    ui_ = world_->CreateObject("UIManager")->AddComponent<Script::UIManager>();
    ff::GameObject* go = world_->CreateObject("RushUI");
    go->AddComponent<ff::View>()->startHidden = true;
    auto* hud = go->AddComponent<RecordingRushHud>();
    world_->EndBatch();
    return hud;
  }

  // "RushFinish" and "StageOver" in the view system, each with its component.
  void RegisterResultPopups() {
    ff::ViewSystem* views = ff::ViewSystem::Instance();
    views->RegisterPopup("RushFinish", ff::Template("RushFinish", [](ff::GameObject& root) {
                           auto* p = root.AddComponent<RushFinishPopup>();
                           ff::World& w = root.world();
                           p->newScoreText = ff::Ref<ff::UIText>(w.CreateObject("new", &root)->AddComponent<ff::UIText>());
                           p->moneyText = ff::Ref<ff::UIText>(w.CreateObject("money", &root)->AddComponent<ff::UIText>());
                           p->nrIcon = ff::Ref<ff::UIImage>(w.CreateObject("nr", &root)->AddComponent<ff::UIImage>());
                         }));
    views->RegisterPopup("StageOver", ff::Template("StageOver", [](ff::GameObject& root) {
                           auto* p = root.AddComponent<RecordingStagePopup>();
                           p->moneyText = ff::Ref<ff::UIText>(root.world().CreateObject("money", &root)->AddComponent<ff::UIText>());
                         }));
  }
  Script::PopupManager* MakePopupManager() {
    world_->BeginBatch();
    popups_ = world_->CreateObject("PopupManager")->AddComponent<Script::PopupManager>();
    world_->EndBatch();
    RegisterResultPopups();
    return popups_;
  }
  // The popups of that name on the popup layer, not being destroyed.
  template <class T>
  std::vector<T*> Shown(std::string_view name) {
    std::vector<T*> out;
    ff::ViewSystem* vs = ff::ViewSystem::current();
    if (!vs) return out;
    for (ff::GameObject* ch : vs->popupLayer()->children())
      if (auto* p = ch->GetComponent<ff::Popup>(); p && p->popupName == name && !ch->destroyPending())
        if (T* t = ch->GetComponent<T>()) out.push_back(t);
    return out;
  }

  // The events the analytics service received, as name and value, oldest first.
  std::vector<std::pair<std::string, std::string>> Events() const {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(dir_.File("events.jsonl"));
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line);
      if (j["sdk"] == "analytics") out.emplace_back(j["name"].get<std::string>(), j["value"].get<std::string>());
    }
    return out;
  }

  // How many events of that name were sent.
  int Named(const std::string& name) const {
    int n = 0;
    for (const auto& e : Events()) n += e.first == name ? 1 : 0;
    return n;
  }

  // Interstitials are held here until the test lets their callback run.
  void HoldInterstitials() {
    Monetize::AdManager::ShowInterstitialAction = [this](Monetize::AdManager::Callback cb) {
      adAskedAfterEvents_.push_back(Events().size());
      pendingAds_.push_back(std::move(cb));
    };
  }

  static int Count(const std::vector<std::string>& sounds, std::string_view name) {
    int n = 0;
    for (const auto& s : sounds) n += s == name ? 1 : 0;
    return n;
  }

  ShipSettings settings_ = MakeShipSettings();
  RushController* ctrl_ = nullptr;
  CharacterStats* stats_ = nullptr;
  Script::UIManager* ui_ = nullptr;
  Script::PopupManager* popups_ = nullptr;
  ff::Template cellTemplate_;
  std::vector<size_t> adAskedAfterEvents_;
  std::vector<Monetize::AdManager::Callback> pendingAds_;
};

}  // namespace fftest
