#include "merge/item_data.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"

namespace Script::Merge {

namespace {
// The divisor is the single-precision 0.85 widened, not the double 0.85: prices differ by one
// at some levels otherwise.
constexpr double kPriceDivisor = static_cast<double>(0.85f);
}  // namespace

int64_t ItemData_SO::Expendmoney() {
  if (itemLv == 1) {
    expendMoney = 100;
  } else {
    const double base = std::pow(3.0, std::max(0, itemLv - 2)) * 1600.0 / kPriceDivisor;
    expendMoney = static_cast<int64_t>(base);
  }
  return expendMoney;
}

int64_t ItemData_SO::GetExpendMoney(int32_t buyCount) {
  const int64_t e = Expendmoney();
  const int64_t p = e * static_cast<int64_t>(buyCount);
  // Two single-precision roundings, product then sum (no contraction: -ffp-contract=off).
  const float growth = static_cast<float>(p) * GameManager::ItemExpendGrowth;
  const float price = static_cast<float>(e) + growth;
  return static_cast<int64_t>(price);
}

int32_t ItemData_SO::RecoverMoney() {
  // Narrowing wraps above level 14; the shipped table stops there.
  return static_cast<int32_t>(Expendmoney());
}

int32_t ItemData_SO::NeedNormalCount() const {
  return static_cast<int32_t>(std::pow(2.0, itemLv - 1));
}

int32_t ItemData_SO::GenerateMoney() const {
  const double perPayout = ((1.0 + itemLv * 0.01) * 25.0) * std::pow(2.0, itemLv - 1);
  return static_cast<int32_t>(perPayout);
}

void ItemData_SO::SetData(const ItemData_SO& data) {
  name = data.name;
  icon = data.icon;
  shipData = data.shipData;
  itemLv = data.itemLv;
  info = data.info;
}

}  // namespace Script::Merge
