/*
 * Keeps the long-lived game state in step with the save. Awake takes the authored content, then
 * LoadData, called from GameController::Awake, reads the balances and the top level and copies the
 * level table into allCellType, the table that carries the purchase counts. The stage level, the
 * rush time and the player's ship are read from the save again on each call, and an out-of-range
 * value is replaced there and saved. Mode messages enter through SendGameMessage, which changes
 * the state first and then tells the views.
 */
#include "core/game_manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/game_content.h"
#include "core/game_controller.h"
#include "core/save_manager.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/view.h"

namespace Script {

namespace {

// Game events go to the view system of the running world.
void Broadcast(std::string_view event) {
  // With no current view system the event is dropped, not queued.
  if (ff::ViewSystem* views = ff::ViewSystem::current()) views->Broadcast(event);
}

// The whole text has to be one number that fits Int: "12a", " 12" and "" all fail. On failure *out
// keeps its value.
template <class Int>
bool ParseDecimal(std::string_view text, Int* out) {
  Int v{};
  const char* first = text.data();
  const char* last = first + text.size();
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc{} || ptr != last || text.empty()) return false;
  *out = v;
  return true;
}

// A saved value inside the key's range (core/save_keys.h) as it is; else the nearest bound, with
// a line naming the key.
template <class Int>
Int Bounded(const keys::Key& k, Int v, int64_t levels = 0) {
  const Int lo = static_cast<Int>(k.lo), hi = static_cast<Int>(k.Hi(levels));
  const char* key = k.name;
  if (v >= lo && v <= hi) return v;
  // std::clamp needs lo <= hi, so a key's range must not be empty for the given level count.
  const Int used = std::clamp(v, lo, hi);
  ff::Log::Info(std::string(key) + ": saved value " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                std::to_string(hi) + "; using " + std::to_string(used));
  return used;
}

}  // namespace

void GameManager::Awake() {
  // When registration is refused, nothing below runs and MaxItemLv stays as it is.
  if (!RegisterSingleton()) return;
  content_.TakeInstalled(this, &GameManager::ApplyContent);
  // The last index, not the number of levels: a table of 30 entries gives 29.
  MaxItemLv = allCellTypeOrigin ? static_cast<int32_t>(allCellTypeOrigin->itemList.size()) - 1 : 0;
  ff::DontDestroyOnLoad(gameObject());
}

void GameManager::ApplyContent(const Merge::GameContent& content) {
  interval = content.interval;
  rrHour = content.rrHour;
  canEasyBuyLv = content.canEasyBuyLv;
  minEasyBuyLv = content.minEasyBuyLv;
  allCellTypeOrigin = content.levelTable;
  if (allCellTypeOrigin) MaxItemLv = static_cast<int32_t>(allCellTypeOrigin->itemList.size()) - 1;
  content_.MarkApplied();
}

// The two fields are distances below the top level, not levels. With the default 5, top level 12
// gives 7 and top level 3 gives 0; CanEasyBuyLv works alike but stops at 1.
int32_t GameManager::MinEasyBuyLv() const { return std::max(0, TopShipLv() - minEasyBuyLv); }
int32_t GameManager::CanEasyBuyLv() const { return std::max(1, TopShipLv() - canEasyBuyLv); }

// The save is the source and the field just mirrors it. A corrected value is written back, so the
// log line does not come up on each read.
int32_t GameManager::RushPlayTime() {
  if (SaveManager::HasKey(keys::RushPlayTime.name)) {
    const int32_t saved = SaveManager::GetInt(keys::RushPlayTime);
    rushPlayTime = Bounded(keys::RushPlayTime, saved);
    if (rushPlayTime != saved) SaveManager::Save(rushPlayTime, keys::RushPlayTime.name);
  } else {
    rushPlayTime = keys::RushPlayTime.intDefault;
    SaveManager::Save(rushPlayTime, keys::RushPlayTime.name);
  }
  return rushPlayTime;
}

// Takes v unchecked; the next RushPlayTime() call brings it into range.
void GameManager::SetRushPlayTime(int32_t v) {
  rushPlayTime = v;
  SaveManager::Save(v, keys::RushPlayTime.name);
}

// Changes memory only; the new top level reaches the save with the next SaveResources.
void GameManager::SetTopShipLv(int32_t v) { topShipLv = std::max(topShipLv, v); }

// The first caller gets true and uses it up for everyone after. InitPlayerData has to ask before
// GetReturnRward does, or a new player goes without the starting money.
bool GameManager::FirstPlay() {
  if (SaveManager::HasKey(keys::FirstPlay.name)) return false;
  SaveManager::Save(1, keys::FirstPlay.name);
  return true;
}

// Works like RushPlayTime, so rushDistance() reads the save as well.
int32_t GameManager::GameLV() {
  if (SaveManager::HasKey(keys::GameLv.name)) {
    const int32_t saved = SaveManager::GetInt(keys::GameLv);
    gameLv = Bounded(keys::GameLv, saved);
    if (gameLv != saved) SaveManager::Save(gameLv, keys::GameLv.name);
  } else {
    gameLv = keys::GameLv.intDefault;
    SaveManager::Save(gameLv, keys::GameLv.name);
  }
  return gameLv;
}

void GameManager::SetGameLV(int32_t v) {
  gameLv = v;
  SaveManager::Save(v, keys::GameLv.name);
}

// Gives null without a table, with an empty one, or when the level's entry has no item or no ship.
// Until LoadData has made the live table, the authored one serves.
Merge::ShipRef GameManager::PlayerData() {
  const Merge::BagRef& table = allCellType ? allCellType : allCellTypeOrigin;
  if (!table || table->itemList.empty()) return nullptr;
  const auto levels = static_cast<int32_t>(table->itemList.size());
  int32_t lv = keys::PlayerShip.intDefault;
  if (SaveManager::HasKey(keys::PlayerShip.name)) {
    lv = SaveManager::GetInt(keys::PlayerShip.name);
    // Unlike Bounded, a level outside the table falls back to the default instead of the nearest
    // bound.
    if (lv < keys::PlayerShip.lo || lv > keys::PlayerShip.Hi(levels)) {
      ff::Log::Info("PlayerShip: saved level " + std::to_string(lv) + " is outside the level table (1.." +
                    std::to_string(levels) + "); the player gets the level-1 ship");
      lv = keys::PlayerShip.intDefault;
      SaveManager::Save(lv, keys::PlayerShip.name);
    }
  } else {
    SaveManager::Save(lv, keys::PlayerShip.name);
  }
  // Levels count from 1 and the list from 0: level 3 reads index 2.
  const Merge::ItemRef& entry = table->itemList[static_cast<size_t>(lv - 1)].item;
  const Merge::Ship_SO* src = entry ? entry->shipData.get() : nullptr;
  if (!src) return nullptr;
  // A copy nobody else holds any more is refreshed in place: the HUD reads the ship on every
  // payout, and that must not allocate. Callers never change a copy's model.
  if (playerData && playerData.use_count() == 1 && playerDataSource == src) {
    // These fields are copied one by one, so a field added to Ship_SO needs a line here too, or a
    // refreshed copy would keep its old value.
    playerData->name = src->name;
    playerData->shipLv = src->shipLv;
    playerData->shield = src->shield;
    playerData->defence = src->defence;
    playerData->force = src->force;
    playerData->look = src->look;
  } else {
    // Someone else still holds the old copy, or it came from another ship, so a new one is made
    // and the holder's ship stays unchanged.
    playerData = std::make_shared<Merge::Ship_SO>(*src);
    playerDataSource = src;
  }
  return playerData;
}

void GameManager::SetPlayerData(const Merge::ShipRef& ship) {
  playerData = ship;
  // The ship now belongs to the caller as well. A null source matches no table ship, so PlayerData
  // makes a fresh copy instead of writing into this one.
  playerDataSource = nullptr;
  if (ship) SaveManager::Save(ship->shipLv, keys::PlayerShip.name);
}

void GameManager::LoadData() {
  Gem = Bounded<int32_t>(keys::Gem, SaveManager::Load(keys::Gem.name));
  // Asked before HasKey, because the normal form of Money is a text that can carry 64 bits.
  if (SaveManager::HoldsInt(keys::Money.name)) {
    // Saved as a number rather than its text: the number is the balance.
    const int32_t v = SaveManager::GetInt(keys::Money.name);
    const int64_t used = Bounded<int64_t>(keys::Money, v);
    ff::Log::Info("Money: saved as the number " + std::to_string(v) + " rather than its text; read as " +
                  std::to_string(used) + " and saved as a text");
    Money = used;
    SaveManager::Save(std::to_string(Money), keys::Money.name);
  } else if (SaveManager::HasKey(keys::Money.name)) {
    // An unreadable text leaves Money as it was, and so does a missing key.
    const std::string text = SaveManager::GetString(keys::Money.name);
    int64_t v = 0;
    if (ParseDecimal(text, &v))
      Money = Bounded<int64_t>(keys::Money, v);
    else
      ff::Log::Info("Money: saved value \"" + text + "\" is not a number; keeping " + std::to_string(Money));
  }
  // MaxItemLv is an index, so one more gives the number of levels. The content must be applied
  // before this.
  topShipLv = Bounded(keys::TopLv, SaveManager::Load(keys::TopLv.name), MaxItemLv + int64_t{1});
  // Has to come before the purchase counts, which are read into this table. Without content an
  // empty table stands in, and the loops over it do nothing.
  allCellType = allCellTypeOrigin ? allCellTypeOrigin->Copy() : std::make_shared<Merge::InventoryData_SO>();
  if (SaveManager::HasKey(keys::BuyCount.name))
    LoadBuyCount();
  else
    SaveBuyCount();
}

void GameManager::SaveResources() {
  // Money goes out as text; LoadData would read a saved number back through 32 bits.
  SaveManager::Save(Gem, keys::Gem.name);
  SaveManager::Save(std::to_string(Money), keys::Money.name);
  SaveManager::Save(topShipLv, keys::TopLv.name);
}

void GameManager::SaveBuyCount() {
  if (!allCellType) return;
  std::string text;
  // Counts 3, 0 and 1 become "3,0,1,". The final comma leaves an empty last piece that
  // LoadBuyCount drops.
  for (const auto& cell : allCellType->itemList) {
    text += std::to_string(cell.buyCount);
    text += ',';
  }
  SaveManager::Save(text, keys::BuyCount.name);
}

void GameManager::LoadBuyCount() {
  if (!allCellType) return;
  const std::string text = SaveManager::GetString(keys::BuyCount.name);
  // The pieces are views into text, which must stay alive and unchanged until the loop below ends.
  std::vector<std::string_view> pieces;
  std::string_view rest(text);
  while (true) {
    const size_t comma = rest.find(',');
    pieces.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();  // after the final comma

  auto& cells = allCellType->itemList;
  if (pieces.size() < cells.size())
    ff::Log::Info("BuyCount: " + std::to_string(pieces.size()) + " counts saved for " + std::to_string(cells.size()) +
                  " levels; levels " + std::to_string(pieces.size() + 1) + " and up keep their authored counts");
  // Counts beyond the end of the table are ignored. Each level is judged alone, so one bad count
  // does not cost the others theirs.
  for (size_t i = 0; i < cells.size() && i < pieces.size(); ++i) {
    int32_t v = 0;
    const std::string level = std::to_string(i + 1);
    const std::string keeps = "; level " + level + " keeps its authored count " + std::to_string(cells[i].buyCount);
    if (!ParseDecimal(pieces[i], &v) || v < keys::BuyCount.lo) {
      ff::Log::Info("BuyCount: count " + level + " (\"" + std::string(pieces[i]) + "\") is not a purchase count" + keeps);
      continue;
    }
    // The count feeds the price: past the item's bound the next purchase would overflow.
    if (const int32_t most = cells[i].item ? cells[i].item->MaxBuyCount() : v; v > most) {
      ff::Log::Info("BuyCount: count " + level + " (" + std::to_string(v) + ") is above " + std::to_string(most) +
                    ", the most purchases the price of level " + level + " follows" + keeps);
      continue;
    }
    cells[i].buyCount = v;
  }
}

int64_t GameManager::GetReturnRward(float hour) {
  if (track) track("Offline Reward", "mins:" + ff::FormatGeneral(hour * 60.f));
  if (FirstPlay()) return 0;
  const int64_t a = AllItemReward();
  // With a payout of 50, two hours give 50 * 360 * 2 = 36000; ten hours would give 180000 and are
  // capped at 50 * 2880 = 144000.
  const float perHour = static_cast<float>(a * 360) * hour;
  const float cap = static_cast<float>(a * 2880);
  const float reward = std::min(perHour, cap);
  // std::min passes a NaN first argument through, and casting that to an integer would be
  // undefined.
  if (!std::isfinite(reward)) return 0;
  return static_cast<int64_t>(reward);
}

Merge::ItemRef GameManager::GetNewShip() {
  if (!allCellType) return nullptr;
  // The top level is used as an index, so it reads the entry one level higher: top 4 reads index
  // 4, the level-5 item. At the end of the table there is none.
  const auto t = static_cast<size_t>(TopShipLv());
  if (t >= allCellType->itemList.size() || !allCellType->itemList[t].item) return nullptr;
  return std::make_shared<Merge::ItemData_SO>(*allCellType->itemList[t].item);
}

void GameManager::PlaySound(std::string_view sound) { ff::Audio::Play(sound); }
void GameManager::StopSound() { ff::Audio::StopAll(); }

void GameManager::SendGameMessage(const std::string& msg) {
  // State first, so views that receive the message already find the new mode.
  CheckGameMsg(msg);
  Broadcast(msg);
}

void GameManager::CheckGameMsg(std::string_view msg) {
  if (msg == "StartRush")
    StartRush();
  else if (msg == "EndRush")
    EndRush();
  else if (msg == "StartMerge")
    StartMerge();
}

void GameManager::StartRush() {
  if (auto* ctrl = gameCtrl.Get())
    if (auto* display = ctrl->shipRender.Get()) display->SetActive(false);
  // Leaving the merge type also stops GameController::Update, and with it the bag's payouts and
  // the turntable.
  if (auto* ui = UIManager::Instance()) ui->currentType = UIType::rush;
}

void GameManager::EndRush() {
  // Goes out before "EndRush" itself, which SendGameMessage broadcasts afterwards.
  Broadcast("Fade");
}

// Shows the display StartRush hid; currentType is left alone here.
void GameManager::StartMerge() {
  if (auto* ctrl = gameCtrl.Get())
    if (auto* display = ctrl->shipRender.Get()) display->SetActive(true);
}

std::string GameManager::NumFormat(int64_t count) {
  // Cut to one decimal of the unit: the quotient keeps one digit more, then a single-precision
  // tenth of it is printed.
  auto scaled = [](int64_t q, char unit) {
    const float v = static_cast<float>(q) * 0.1f;
    std::string s = ff::FormatGeneral(v);
    s += unit;
    return s;
  };
  // The limits are exclusive: 1234567 gives 12, then "1.2M", while exactly 1000000 still counts in
  // K.
  if (count > 1'000'000'000) return scaled(count / 100'000'000, 'B');
  if (count > 1'000'000) return scaled(count / 100'000, 'M');
  if (count > 1'000) return scaled(count / 100, 'K');
  return std::to_string(count);
}

void GameManager::ResetForTests() {
  Gem = 0;
  Money = 0;
  MaxItemLv = 0;
  topShipLv = 0;
  startTime = {};
  ClearSlot();
}

}  // namespace Script
