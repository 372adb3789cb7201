#pragma once
// The merge mode's heads-up display: money and gems, the player's ship (name, level, power,
// shield), the buy button with the normal cell's picture and price, the two rush buttons, the
// rising "+money" labels of paying cells and sales (pooled), and the failure effect of a buy
// with too little money. It only shows and forwards: purchases go to the merge controller, the
// mode switch to the game state and the views.
#include <cstdint>

#include "core/content_slot.h"
#include "core/mode_hud.h"
#include "core/order.h"
#include "core/ui/ring_queue.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script {
class GameManager;
}

namespace Script::UI {
class GainFlights;
}

namespace Script::Merge {
struct GameContent;
class Ship_SO;
}

namespace Script::Merge::UI {

using ::Script::UI::RingQueue;

class MergeUI : public ff::Component, public ModeHud {
 public:
  ff::Ref<ff::UIText> moneyText;
  ff::Ref<ff::UIText> gemText;
  ff::Ref<ff::UIText> forceText;       // "Power: " and the ship's force
  ff::Ref<ff::UIText> shieldText;      // "Shield: " and the ship's shield
  ff::Ref<ff::UIText> lvText;          // the ship's level
  ff::Ref<ff::UIText> shipName;
  ff::Ref<ff::UIImage> trashImage;     // sale labels start here
  ff::Ref<ff::Button> startRushStage;  // a stage run
  ff::Ref<ff::UIText> stageText;       // "Start Game Lv" and the stage number
  ff::Ref<ff::Button> startRushBtn;    // an endless run
  // The ship that will fly, on both run buttons: its picture and its power (a merge switches
  // the ship, even to a weaker one, so the buttons say which one goes).
  ff::Ref<ff::UIImage> flyIcon[2];     // stage, endless
  ff::Ref<ff::UIText> flyPower[2];
  ff::Ref<ff::Button> buyButton;
  ff::Ref<ff::UIImage> buyButtonIcon;  // the normal cell's picture
  ff::Ref<ff::UIText> buyMoneyText;    // the normal cell's price
  ff::Ref<ff::Button> shopButton;      // bound by the scene to the shop popup
  int32_t buyMinLv = 0;                // authored; no rule reads these
  int32_t buyCheapLv = 0;
  int32_t buyMoneyLv = 0;
  ff::Ref<ff::GameObject> effectTransform;  // parent of the money labels and failure effects
  ff::Template easyBuyEffect;               // the buy button's failure effect
  ff::Template moneyPrefab;                 // one money label; its first child has the text
  RingQueue<ff::Ref<ff::GameObject>> moneyEffPool;  // the idle labels
  float checkInterval = 10;  // authored: seconds between two trims of the pool
  float checkTimer = 0;      // seconds to the next trim
  int32_t effMinCount = 13;  // authored: labels made at creation; a trim keeps one more
  int32_t buyGemLv = 0;      // authored; not read
  // Coins and gems flying to the counters: the counters show what has landed.
  ff::Ref<::Script::UI::GainFlights> flights;

  int32_t BuyMoneyLv() const { return buyMinLv + buyMoneyLv; }
  int32_t BuyGemLv() const { return buyMinLv + buyGemLv; }

  int ExecutionOrder() const override { return Script::order::Hud; }
  void ApplyContent(const GameContent& content);
  // Registers the view as the merge view, binds the buttons, fills the label pool.
  void Awake() override;
  // The merge mode is in force from here: the stage button's text and the HUD refreshed.
  void OnEnable() override;
  void OnDisable() override;
  // The pool trim.
  void Update() override;

  // Money, gems and the ship's texts.
  void UpdateUI() override;
  // The buy button's picture and price, from the merge manager's normal cell; while the merge
  // controller offers a free ship, the level-1 picture and kFreeShipText instead.
  virtual void UpdateNormalCellUI();
  static constexpr const char* kFreeShipText = "Free ship";
  // A rising "+amount" label at a world position, while the merge mode is in force.
  virtual void CreateGetMoneyEffect(ff::Vector3 position, int32_t money);
  // The HUD's part of a sale: the label at the trash, then money and bag are saved.
  virtual void RecoverItem(int32_t money);
  // Hides the merge manager's house-ad panel.
  void HideUIAds();

  // The buttons.
  void BuyItemEasy();
  void StartRushInf();
  void StartRushStage();

  // A label whose animation ended: back at the end of the pool, hidden.
  void ReturnMoneyLabel(ff::GameObject* label);

 private:
  ff::GameObject* NewMoneyLabel();
  void StartRush(bool stage);
  void ReclaimEffects();
  ContentIntake<GameContent> content_;
  void ShowFlyingShip(const ::Script::GameManager& gm, const Ship_SO& ship);
  bool freeShipShown_ = false;  // the buy button reads kFreeShipText
  int32_t flyShown_ = -1;       // the ship level the run buttons show
};

// On the text child of a money label: its clip's end hands the label back to the pool.
class MoneyEffect : public ff::Component {
 public:
  ff::Ref<MergeUI> hud;
  void Awake() override;
  void AnimEnd();
};

}  // namespace Script::Merge::UI

// On a child of the failure effect: its clip's end removes the whole effect.
class EasyBuyEffect : public ff::Component {
 public:
  void Awake() override;
  void AnimEnd();
};
