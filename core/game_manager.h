#pragma once
// The long-lived game state: currencies, the level table with its purchase counts, the top merge
// level, the player's ship, the stage level and run counter, the pending mode message. Shared
// values live at class level so they are reachable without the instance.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/content_slot.h"
#include "core/order.h"
#include "core/singleton.h"
#include "core/ui_manager.h"
#include "core/catalogue/inventory_data.h"
#include "platform/clock.h"
#include "platform/scene.h"

namespace Script {

class GameController;

namespace Merge {
struct GameContent;
}

class GameManager : public Singleton<GameManager> {
 public:
  // Class level.
  inline static int32_t Gem = 0;
  inline static int64_t Money = 0;
  inline static int32_t MaxItemLv = 0;
  inline static ff::DateTime startTime{};
  static constexpr float ItemExpendGrowth = 0.12f;

  // Editor values (from the authored content).
  float interval = 5.f;
  float rrHour = 0.25f;
  int32_t canEasyBuyLv = 2;
  int32_t minEasyBuyLv = 5;
  ff::Template rushGame;
  Merge::BagRef allCellTypeOrigin;

  // Working state.
  int32_t rushPlayTime = 0;
  Merge::BagRef allCellType;
  ff::Ref<GameController> gameCtrl;
  std::string gameMsg;
  bool isRushStage = false;
  int32_t gameLv = 0;
  Merge::ShipRef playerData;
  UIType playMode{};
  // Where the game state's analytics events go: the analytics sink lies above the game's ground,
  // so the scene that creates the game state plugs it in. Unplugged, an event goes nowhere.
  std::function<void(const std::string& name, const std::string& value)> track;

  int ExecutionOrder() const override { return Script::order::GameManager; }
  void Awake() override;

  // Takes the editor values from the authored content.
  void ApplyContent(const Merge::GameContent& content);

  // Properties.
  int64_t AllItemReward() const { return m_allItemReward; }
  void SetAllItemReward(int64_t v) { m_allItemReward = v; }
  int32_t MinEasyBuyLv() const;
  int32_t CanEasyBuyLv() const;
  int32_t RushPlayTime();
  void SetRushPlayTime(int32_t v);
  static int32_t TopShipLv() { return topShipLv; }
  static void SetTopShipLv(int32_t v);  // keeps the larger value
  static bool FirstPlay();              // true once per installation; the read consumes it
  int32_t rushDistance() { return GameLV() * 2 + 55; }
  int32_t GameLV();
  void SetGameLV(int32_t v);
  // A new copy of the ship of the saved "PlayerShip" level on every read.
  Merge::ShipRef PlayerData();
  void SetPlayerData(const Merge::ShipRef& ship);

  // Persistence.
  void LoadData();
  void SaveResources();
  void SaveBuyCount();
  void LoadBuyCount();
  void SaveData() {
    SaveResources();
    SaveBuyCount();
  }

  // Money for hours away: 360 payouts of the bag per hour, capped at 2880 (8 hours).
  int64_t GetReturnRward(float hour);
  Merge::ItemRef GetNewShip();

  void PlaySound(std::string_view sound);
  void StopSound();

  void SetGameMsg(const std::string& msg) { gameMsg = msg; }
  void SendGameMessage(const std::string& msg);
  void CheckGameMsg(std::string_view msg);
  void StartRush();
  void EndRush();
  void StartMerge();

  // Money for display: 1000 and below plain, above that K/M/B cut (not rounded) to one decimal.
  static std::string NumFormat(int64_t count);

  // Restores the class-level values of a fresh program (tests).
  static void ResetForTests();

 private:
  inline static int32_t topShipLv = 0;
  int64_t m_allItemReward = 0;
  ContentIntake<Merge::GameContent> content_;
  const Merge::Ship_SO* playerDataSource = nullptr;  // table ship behind playerData
};

}  // namespace Script
