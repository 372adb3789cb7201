#include "core/game_controller.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/popup_manager.h"
#include "core/save_manager.h"
#include "core/scene_content.h"
#include "core/ui_manager.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/time.h"

namespace Script {

namespace {
constexpr const char* kQuitDate = keys::QuitDate.name;
constexpr const char* kQuitTime = keys::QuitTime.name;

// The saved "QuitTime", or nullopt (with a log line when a value is there but does not read).
std::optional<int64_t> SavedQuitTime() {
  if (!SaveManager::HasKey(kQuitTime)) return std::nullopt;
  const std::string text = SaveManager::GetString(kQuitTime);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < keys::QuitTime.lo ||
      v > keys::QuitTime.hi) {
    ff::Log::Info(std::string(kQuitTime) + ": saved value \"" + text + "\" is not a time in range; \"" + kQuitDate +
                  "\" is read instead");
    return std::nullopt;
  }
  return v;
}

// The saved "RunReward", 0 when none (a line when the value does not read).
int64_t SavedRunReward() {
  const char* key = keys::RunReward.name;
  if (!SaveManager::HasKey(key)) return 0;
  const std::string text = SaveManager::GetString(key);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < keys::RunReward.lo ||
      v > keys::RunReward.hi) {
    ff::Log::Info(std::string(key) + ": saved value \"" + text + "\" is not an amount in range; nothing is offered");
    return 0;
  }
  return v;
}
}

void GameController::Awake() {
  BindOperation("InitGame", [this] { InitGame(); });
  content_.TakeInstalled(this, &GameController::ApplyContent);
  GameManager::startTime = ff::Clock::Now();
  startInstant_ = ff::Clock::NowUtc();
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    ff::Log::Error("GameController: no GameManager in the scene; the merge scene cannot start");
    return;
  }
  gm->LoadData();
  GameSettings::Load();
  gm->gameCtrl = ff::Ref<GameController>(this);
  InitPlayerData();
}

void GameController::ApplyContent(const SceneContent& content) {
  static_cast<GameControllerSettings&>(*this) = content;
  content_.MarkApplied();
}

void GameController::InitPlayerData() {
  GameManager* gm = GameManager::Instance();
  // The manager is tested first because FirstPlay uses up its one true answer; the other order
  // could lose the grant.
  if (!gm || !GameManager::FirstPlay()) return;
  GameManager::Money = 200;
  gm->SaveResources();
  gm->SaveBuyCount();
}

void GameController::Start() {
  // Every HUD is built by now; popups take the size as they open.
  if (GameSettings::LargerText()) GameSettings::ApplyTextScale(gameObject()->world());
  // The icons and models were painted before the saved palette was read.
  if (GameSettings::ColourBlind()) GameSettings::Repaint();
  if (MergeBag* bag = Bag()) currentBagData = bag->LiveBag();
  GameManager* gm = GameManager::Instance();
  if (!gm) return;
  const Merge::ShipRef ship = gm->PlayerData();
  isShowShip = true;
  onShowShipNum = ship ? ship->shipLv - 1 : 0;
  // One model is shown, whatever the display was authored with.
  if (ff::GameObject* display = shipRender.Get())
    for (ff::GameObject* model : display->children()) model->SetActive(false);
  GetReturnReward();
  // An unlock popup the last run left unclaimed is offered again.
  if (SaveManager::GetInt(keys::NewLockOpen) == 1)
    if (auto* popups = PopupManager::Instance()) popups->OpenMergeNew();
  // The money of a run's result popup the last run left unclaimed.
  if (const int64_t run = SavedRunReward(); run > 0)
    if (auto* popups = PopupManager::Instance()) popups->OpenUnclaimedRewardPopup(run, keys::RunReward.name);
  // From here the game is known to be running: a kill measures its time away from now, and
  // the reward just offered is not offered again.
  SaveQuitDate();
  if (ship) ChangePlayerShip(ship);
}

void GameController::GetReturnReward() {
  GameManager* gm = GameManager::Instance();
  if (!gm || GameManager::FirstPlay()) return;
  double hours = 0;
  if (const std::optional<int64_t> quitTime = SavedQuitTime()) {
    // An instant: neither a zone nor a locale changed since moves it. A start before it (the
    // clock set back) is no time away.
    hours = static_cast<double>(std::max<int64_t>(0, startInstant_ - *quitTime)) / 3600.0;
  } else {
    // A save of an earlier version: its local date and time, as that version read it.
    ff::DateTime quit = ff::Clock::Now();
    if (SaveManager::HasKey(kQuitDate)) {
      const std::string text = SaveManager::GetString(kQuitDate);
      if (auto parsed = ff::Locale::ParseDateTime(text))
        quit = *parsed;
      else
        ff::Log::Info(std::string(kQuitDate) + ": saved value \"" + text + "\" is not a date and time of locale " +
                      ff::Locale::Name() + "; no time away is counted");
    }
    hours = ff::HoursBetween(quit, GameManager::startTime);
  }
  const auto away = static_cast<float>(hours);
  if (!(gm->rrHour <= away)) return;
  const int64_t reward = gm->GetReturnRward(away);
  if (auto* popups = PopupManager::Instance()) popups->OpenReturnRewardPopup(reward);
}

void GameController::ChangePlayerShip(const Merge::ShipRef& ship) {
  if (!ship) return;
  // The new ship is stored first, so a UI refresh that asks for PlayerData gets it and not the
  // previous one.
  if (GameManager* gm = GameManager::Instance()) gm->SetPlayerData(ship);
  if (auto* ui = UIManager::Instance()) ui->UpdateUI();
  ShowShip(ship);
}

ff::GameObject* GameController::Model(int32_t index) const {
  ff::GameObject* display = shipRender.Get();
  // A negative index has to stop here, since the cast to size_t would turn -1 into a huge number.
  if (!display || index < 0) return nullptr;
  return display->GetChild(static_cast<size_t>(index));
}

void GameController::ShowShip(const Merge::ShipRef& ship) {
  if (!ship) return;
  const int32_t n = ship->shipLv - 1;
  // Going from level 3 to level 5, HideShip turns off child 2, then the number becomes 4 and child
  // 4 is shown.
  if (onShowShipNum != n) HideShip();
  onShowShipNum = n;
  ff::GameObject* model = Model(n);
  if (!model) {
    const size_t models = shipRender ? shipRender->ChildCount() : 0;
    ff::Log::Info("ShowShip: the ship display has no model for ship level " + std::to_string(ship->shipLv) + " (" +
                  std::to_string(models) + " models); none is shown");
    return;
  }
  model->SetActive(true);
  ff::GameObject* points = model->Find("BoostPoint");
  if (!points || !boostPrefab) return;
  // One boost per anchor: showing the shown ship again (another tap on it) adds none.
  for (ff::GameObject* anchor : points->children()) {
    bool boosted = false;
    // A boost already marked for destruction does not count as present, so its anchor gets a new
    // one.
    for (const auto& b : boosts_)
      if (ff::GameObject* g = b.Get(); g && !g->destroyPending() && g->parent() == anchor) boosted = true;
    if (boosted) continue;
    if (ff::GameObject* boost = boostPrefab.CloneUnder(anchor)) boosts_.emplace_back(boost);
  }
}

void GameController::HideShip() {
  ff::GameObject* model = Model(onShowShipNum);
  if (!model) return;
  model->SetActive(false);
  for (const auto& b : boosts_)
    if (ff::GameObject* g = b.Get()) ff::Destroy(g);
  boosts_.clear();
}

void GameController::Update() {
  const UIManager* ui = UIManager::Instance();
  if (!ui || ui->currentType != UIType::merge) return;
  const GameManager* gm = GameManager::Instance();
  if (currentBagData && gm && gm->playMode == UIType::merge) currentBagData->GenerateResources(Bag());
  ff::GameObject* display = shipRender.Get();
  if (isShowShip && display && display->ChildCount() > 0) {
    ff::Transform& t = display->transform;
    t.SetEulerAngles(t.EulerAngles() + ff::Vector3{0, ff::Time::deltaTime() * shipRenderSpeed, 0});
  }
}

void GameController::SaveQuitDate() {
  // The instant first: a kill between the two saves leaves the new instant, which is read first.
  // It never moves back, so a clock set back and then forward counts one absence once.
  int64_t now = ff::Clock::NowUtc();
  if (const std::optional<int64_t> saved = SavedQuitTime()) now = std::max(now, *saved);
  SaveManager::Save(std::to_string(now), kQuitTime);
  SaveManager::Save(ff::Locale::FormatDateTime(ff::Clock::Now()), kQuitDate);
}

void GameController::SaveAll() {
  SaveQuitDate();
  if (GameManager* gm = GameManager::Instance()) {
    gm->SaveResources();
    gm->SaveBuyCount();
  }
  if (MergeBag* bag = Bag()) bag->SaveBag();
}

void GameController::OnApplicationPause(bool paused) {
  // Before the first frame the time away has not been measured yet: "QuitDate" must stay.
  if (!started()) return;
  // Resuming: the game is running again, so a kill from here counts its time away from now.
  if (!paused) {
    SaveQuitDate();
    return;
  }
  SaveAll();
}

void GameController::OnApplicationQuit() {
  if (started()) SaveAll();
}

}  // namespace Script
