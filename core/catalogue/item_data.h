#pragma once
// Catalogue data of the merge economy: one entry per item level and the ship each level gives.
// Prices and incomes are computed from the level alone; the rounding steps are part of the
// economy and must not be "improved" (players' saved prices depend on them).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/scene.h"

namespace Script::Merge {

// How a ship's art is generated: the same description draws its icon and its model, so the bag
// and the ship display agree.
struct ShipLook {
  int hullSegments = 1;
  int wings = 0;
  int engines = 1;
  int colourTier = 0;  // 0 bronze, 1 silver, 2 gold, 3 crystal, 4 and up beyond
  bool operator==(const ShipLook&) const = default;
};

class Ship_SO {
 public:
  std::string name;
  int32_t shipLv = 1;
  int32_t shield = 0;
  int32_t defence = 0;
  int32_t force = 0;
  ff::Template prefab;  // the model, cloned for the rush
  ShipLook look;
};

class ItemData_SO {
 public:
  std::string name;
  std::string icon;  // name of the level's generated picture
  std::shared_ptr<Ship_SO> shipData;
  int32_t itemLv = 1;
  int64_t expendMoney = 0;  // overwritten by every read of Expendmoney()
  int32_t expendGem = 0;
  int32_t recoverMoney = 0;
  std::string info;

  // Base price: 100 for level 1, else 3^(L-2) * 1600 / 0.85f in double, truncated.
  int64_t Expendmoney();
  // Price of the next purchase after buyCount purchases: each earlier purchase adds 12 % of
  // the base price, summed in single precision.
  int64_t GetExpendMoney(int32_t buyCount);
  // The most purchases this level's price can follow; a count above it (a save this program
  // never writes) is a bad value, and purchases stop counting there. See the derivation at
  // the definition.
  int32_t MaxBuyCount();
  // Sale value: the base price as a 32-bit value (exact up to level 14).
  int32_t RecoverMoney();
  int32_t GetRecoverMoney() { return RecoverMoney(); }
  // Level-1 items one item of this level is worth: 2^(L-1).
  int32_t NeedNormalCount() const;
  // Income of one payout: ((1 + L * 0.01) * 25) * 2^(L-1) in double, truncated.
  int32_t GenerateMoney() const;
  int32_t GetResources() const { return GenerateMoney(); }

  void SetData(const ItemData_SO& data);
};

using ItemRef = std::shared_ptr<ItemData_SO>;
using ShipRef = std::shared_ptr<Ship_SO>;

}  // namespace Script::Merge
