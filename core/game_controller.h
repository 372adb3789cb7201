#pragma once
// The merge scene controller. At creation it records the start time, loads the game state and
// grants a first play its money; on the first frame it binds the bag, offers the return reward
// for the time away and shows the player's ship; every merge frame it runs the bag's money and
// turns the ship display. It owns the display: one model per ship level (child L-1 for level L),
// the player's one shown with an engine boost on each anchor under its "BoostPoint".
//
// Time away runs from the last moment the game was known to be running: "QuitTime" (an instant,
// UTC) and "QuitDate" (local, for earlier versions) are written
// at the orderly quit, when the game pauses or loses focus, when it resumes, and right after the
// return reward has been offered. A game killed by the system thus neither pays the same reward
// again at its next start nor loses the time it was away. Money, purchase counts and the bag are
// saved together whenever "QuitDate" is written, except at the start.
#include <cstdint>
#include <vector>

#include "core/content_slot.h"
#include "core/merge_bag.h"
#include "core/order.h"
#include "core/scene_content.h"
#include "core/catalogue/inventory_data.h"
#include "platform/scene.h"

namespace Script {

class GameController : public ff::Component, public GameControllerSettings {
 public:
  Merge::BagRef currentBagData;        // the live merge bag, bound on the first frame
  ff::Ref<ff::GameObject> shipRender;  // editor: the ship display, one model per ship level
  // editor: GameControllerSettings (scene.json): shipRenderSpeed, the turntable, degrees per second
  bool isShowShip = false;             // the turntable turns (off while the player turns it)
  int32_t onShowShipNum = 0;           // the model shown: ship level - 1
  ff::Template boostPrefab;            // editor: the engine boost effect

  int ExecutionOrder() const override { return Script::order::GameController; }
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void ApplyContent(const SceneContent& content);

  void InitPlayerData();
  void InitGame() { InitPlayerData(); }
  // The player's ship becomes ship: saved, the HUD refreshed, its model shown.
  void ChangePlayerShip(const Merge::ShipRef& ship);
  void ShowShip(const Merge::ShipRef& ship);
  void HideShip();

  // The holder of the merge bag (the merge mode's inventory manager), handed over by the scene's
  // recipe before the first frame binds the bag.
  template <class Holder>
  void UseBag(Holder* holder) {
    bagOwner_ = ff::Ref<ff::Component>(holder);
    bag_ = holder;
  }
  MergeBag* Bag() const { return bagOwner_.Get() ? bag_ : nullptr; }

  // Offers the return reward for the time since "QuitTime", or "QuitDate" in a save without it
  // (the first-frame step).
  void GetReturnReward();

 private:
  static void SaveQuitDate();
  // "QuitDate", then money, gems, top level, purchase counts and the bag.
  void SaveAll();
  ff::GameObject* Model(int32_t index) const;

  std::vector<ff::Ref<ff::GameObject>> boosts_;  // the boost clones on the shown model
  ContentIntake<SceneContent> content_;
  ff::Ref<ff::Component> bagOwner_;
  MergeBag* bag_ = nullptr;
  int64_t startInstant_ = 0;  // the start as seconds since the Unix epoch, UTC (with startTime)
};

}  // namespace Script
