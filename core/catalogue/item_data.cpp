#include "core/catalogue/item_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Every count the game holds leaves room for one more purchase:
//  - the count after it, c + 1, fits the 32-bit counter;
//  - base x (c + 1) fits 64 bits. The product base x c of GetExpendMoney then fits, and so does
//    the price it makes, base + 0.12 x base x c (two float roundings, each a few parts in 10^8),
//    which stays below base x (c + 1) for every c.
// So the bound is min(INT32_MAX, INT64_MAX / base) - 1. For every level the loader accepts
// (base at most 1,000,359,501 at level 14) INT64_MAX / base is above 9.2 x 10^9, so the counter
// binds and the bound is 2,147,483,646 at each of them; the price term would bind from level 16
// (base 9,003,235,512: 1,024,450,822 purchases).
int32_t ItemData_SO::MaxBuyCount() {
  constexpr int64_t kCounter = std::numeric_limits<int32_t>::max();
  const int64_t e = Expendmoney();
  const int64_t byPrice = e > 0 ? std::numeric_limits<int64_t>::max() / e : kCounter;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min(kCounter, byPrice) - 1));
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
