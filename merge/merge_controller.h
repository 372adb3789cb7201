#pragma once
// The rules of the merge economy: the buy button's item (the normal cell), purchases with money,
// gems and after a video, the booking of merges, sales, and the saves after each of them.
#include <cstdint>
#include <vector>

#include "core/content_slot.h"
#include "core/order.h"
#include "core/singleton.h"
#include "core/catalogue/inventory_data.h"

namespace Script::Merge {

struct GameContent;

class MergeController : public Singleton<MergeController> {
 public:
  ItemRef normalCell;
  float generateCount = 0;
  ff::Ref<ff::GameObject> mergeEffect;
  bool canGenerate = false;

  int ExecutionOrder() const override { return Script::order::MergeController; }
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void ApplyContent(const GameContent& content);

  // Among the levels the window allows, the affordable one with the lowest price per level-1
  // item; the window's lowest level when none beats it.
  void CheckNormalCell();
  void ChangeNormalCell(int32_t index);
  std::vector<int32_t> CheckCanBuy(int32_t start, int32_t end) const;
  ItemRef GenerateItem(int32_t index) const;
  bool CheckBuySuccess(int32_t lv);
  bool BuyItem(int32_t lv);
  bool BuyItem();
  bool BuyItemRV(int32_t lv);
  bool BuyItemGem(int32_t lv, int32_t needGem);
  // The way on for a player left with nothing: the bag holds no item and the money is below
  // what the buy button asks. Anyone else never sees it.
  bool FreeShipOffered() const;
  // While offered, a level-1 ship goes into the bag at no cost and the bag is saved. It is not a
  // purchase: no price moves, so the next real buy is no further away. False when not offered.
  bool TakeFreeShip();
  void MergeItem(int32_t lv);
  void CreateMergeEffect(int32_t index);
  void RecoverItem(const ItemRef& item);
  void SaveData();

 private:
  // A purchase that put an item in the bag, whatever paid for it.
  static void PlayBuySound();
  ContentIntake<GameContent> content_;
};

}  // namespace Script::Merge
