#include "rush/ship/character_stats.h"

#include <cmath>
#include <limits>

#include "core/game_manager.h"
#include "platform/log.h"
#include "rush/course/rush_manager.h"

namespace Rush {

int32_t AddShield(int32_t a, int32_t b) {
  const int64_t sum = int64_t{a} + b;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(sum < lo ? lo : sum > hi ? hi : sum);
}

void CharacterStats::Awake() {
  auto* gm = Script::GameManager::Instance();
  shipData = gm ? gm->PlayerData() : nullptr;
  const Script::Merge::ShipRef& used = shipData ? shipData : basicShip;
  if (!used) {
    ff::Log::Info("PlayerShip: no ship data and no basic ship; the ship has no shield and no force");
    return;
  }
  shipTempData = std::make_shared<Script::Merge::Ship_SO>(*used);
  shield = shipTempData->shield;
  defence = shipTempData->defence;
  force = shipTempData->force;
}

void CharacterStats::GetDamage(float dmg) {
  if (shield <= 0) return;
  const float sum = getDmg + dmg;
  // A float beyond 32 bits would be undefined as an integer: such damage spends any shield.
  const float whole = std::trunc(sum);
  if (whole >= 2147483648.f)
    shield = 0;
  else if (whole > 0)
    shield -= static_cast<int32_t>(whole);
  // The fraction beyond a whole point is dropped once the sum passes 1 (a sum of exactly 1 is
  // charged and also kept).
  getDmg = sum > 1.0f ? 0 : sum;
  CheckDeath();
}

void CharacterStats::CheckDeath() {
  if (shield > 0) return;
  ff::Log::Info("shield " + std::to_string(shield));
  if (auto* manager = RushManager::Instance()) StartRoutine(manager->PlayerLose());
}

void CharacterStats::GetHeal(int32_t heal) { shield = AddShield(shield, heal); }

}  // namespace Rush
