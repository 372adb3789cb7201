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
  if (ff::ViewSystem* views = ff::ViewSystem::current()) views->Broadcast(event);
}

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

// Bounds of saved values the game never writes outside: past them the arithmetic that follows
// a load (a stage's rows, the next run's number, income and rewards added) would overflow.
// Stages: (GameLv + 28) x 2 rows and GameLv x 2 + 55 must stay 32-bit.
constexpr int32_t kMaxGameLv = 1'000'000'000;
// Runs: the next run is counted as RushPlayTime + 1.
constexpr int32_t kMaxRushPlayTime = std::numeric_limits<int32_t>::max() - 1;
// Currencies: room above for every reward and income a long play adds. Below, anything goes:
// spending checks the balance first, so nothing subtracts from a low one.
constexpr int32_t kMaxGem = 1'000'000'000;
constexpr int64_t kMaxMoney = 1'000'000'000'000'000'000;

// A saved value inside lo..hi as it is; else the nearest bound, with a line naming the key.
template <class Int>
Int Bounded(const char* key, Int v, Int lo, Int hi) {
  if (v >= lo && v <= hi) return v;
  const Int used = std::clamp(v, lo, hi);
  ff::Log::Info(std::string(key) + ": saved value " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                std::to_string(hi) + "; using " + std::to_string(used));
  return used;
}

}  // namespace

void GameManager::Awake() {
  if (!RegisterSingleton()) return;
  if (!allCellTypeOrigin)
    if (const auto* content = Merge::InstalledContent()) ApplyContent(*content);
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
}

int32_t GameManager::MinEasyBuyLv() const { return std::max(0, TopShipLv() - minEasyBuyLv); }
int32_t GameManager::CanEasyBuyLv() const { return std::max(1, TopShipLv() - canEasyBuyLv); }

int32_t GameManager::RushPlayTime() {
  if (SaveManager::HasKey("RushPlayTime")) {
    const int32_t saved = SaveManager::GetInt("RushPlayTime", 1);
    rushPlayTime = Bounded("RushPlayTime", saved, 1, kMaxRushPlayTime);
    if (rushPlayTime != saved) SaveManager::Save(rushPlayTime, "RushPlayTime");
  } else {
    rushPlayTime = 1;
    SaveManager::Save(rushPlayTime, "RushPlayTime");
  }
  return rushPlayTime;
}

void GameManager::SetRushPlayTime(int32_t v) {
  rushPlayTime = v;
  SaveManager::Save(v, "RushPlayTime");
}

void GameManager::SetTopShipLv(int32_t v) { topShipLv = std::max(topShipLv, v); }

bool GameManager::FirstPlay() {
  if (SaveManager::HasKey("FirstPlay")) return false;
  SaveManager::Save(1, "FirstPlay");
  return true;
}

int32_t GameManager::GameLV() {
  if (SaveManager::HasKey("GameLv")) {
    const int32_t saved = SaveManager::GetInt("GameLv", 1);
    gameLv = Bounded("GameLv", saved, 1, kMaxGameLv);
    if (gameLv != saved) SaveManager::Save(gameLv, "GameLv");
  } else {
    gameLv = 1;
    SaveManager::Save(gameLv, "GameLv");
  }
  return gameLv;
}

void GameManager::SetGameLV(int32_t v) {
  gameLv = v;
  SaveManager::Save(v, "GameLv");
}

Merge::ShipRef GameManager::PlayerData() {
  const Merge::BagRef& table = allCellType ? allCellType : allCellTypeOrigin;
  if (!table || table->itemList.empty()) return nullptr;
  const auto levels = static_cast<int32_t>(table->itemList.size());
  int32_t lv = 1;
  if (SaveManager::HasKey("PlayerShip")) {
    lv = SaveManager::GetInt("PlayerShip");
    if (lv < 1 || lv > levels) {
      ff::Log::Info("PlayerShip: saved level " + std::to_string(lv) + " is outside the level table (1.." +
                    std::to_string(levels) + "); the player gets the level-1 ship");
      lv = 1;
      SaveManager::Save(lv, "PlayerShip");
    }
  } else {
    SaveManager::Save(lv, "PlayerShip");
  }
  const Merge::ItemRef& entry = table->itemList[static_cast<size_t>(lv - 1)].item;
  const Merge::Ship_SO* src = entry ? entry->shipData.get() : nullptr;
  if (!src) return nullptr;
  // A copy nobody else holds any more is refreshed in place: the HUD reads the ship on every
  // payout, and that must not allocate. Callers never change a copy's model.
  if (playerData && playerData.use_count() == 1 && playerDataSource == src) {
    playerData->name = src->name;
    playerData->shipLv = src->shipLv;
    playerData->shield = src->shield;
    playerData->defence = src->defence;
    playerData->force = src->force;
    playerData->look = src->look;
  } else {
    playerData = std::make_shared<Merge::Ship_SO>(*src);
    playerDataSource = src;
  }
  return playerData;
}

void GameManager::SetPlayerData(const Merge::ShipRef& ship) {
  playerData = ship;
  playerDataSource = nullptr;
  if (ship) SaveManager::Save(ship->shipLv, "PlayerShip");
}

void GameManager::LoadData() {
  Gem = Bounded<int32_t>("Gem", SaveManager::Load("Gem"), std::numeric_limits<int32_t>::min(), kMaxGem);
  if (SaveManager::HoldsInt("Money")) {
    // Saved as a number rather than its text: the number is the balance.
    const int32_t v = SaveManager::GetInt("Money");
    ff::Log::Info("Money: saved as the number " + std::to_string(v) + " rather than its text; read as " +
                  std::to_string(v) + " and saved as a text");
    Money = v;
    SaveManager::Save(std::to_string(Money), "Money");
  } else if (SaveManager::HasKey("Money")) {
    const std::string text = SaveManager::GetString("Money");
    int64_t v = 0;
    if (ParseDecimal(text, &v))
      Money = Bounded<int64_t>("Money", v, std::numeric_limits<int64_t>::min(), kMaxMoney);
    else
      ff::Log::Info("Money: saved value \"" + text + "\" is not a number; keeping " + std::to_string(Money));
  }
  topShipLv = SaveManager::Load("TopLv");
  if (topShipLv < 0 || topShipLv > MaxItemLv) {
    ff::Log::Info("TopLv: saved value " + std::to_string(topShipLv) + " is outside 0.." +
                  std::to_string(MaxItemLv) + "; using " + std::to_string(std::clamp(topShipLv, 0, MaxItemLv)));
    topShipLv = std::clamp(topShipLv, 0, MaxItemLv);
  }
  allCellType = allCellTypeOrigin ? allCellTypeOrigin->Copy() : std::make_shared<Merge::InventoryData_SO>();
  if (SaveManager::HasKey("BuyCount"))
    LoadBuyCount();
  else
    SaveBuyCount();
}

void GameManager::SaveResources() {
  SaveManager::Save(Gem, "Gem");
  SaveManager::Save(std::to_string(Money), "Money");
  SaveManager::Save(topShipLv, "TopLv");
}

void GameManager::SaveBuyCount() {
  if (!allCellType) return;
  std::string text;
  for (const auto& cell : allCellType->itemList) {
    text += std::to_string(cell.buyCount);
    text += ',';
  }
  SaveManager::Save(text, "BuyCount");
}

void GameManager::LoadBuyCount() {
  if (!allCellType) return;
  const std::string text = SaveManager::GetString("BuyCount");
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
  for (size_t i = 0; i < cells.size() && i < pieces.size(); ++i) {
    int32_t v = 0;
    const std::string level = std::to_string(i + 1);
    const std::string keeps = "; level " + level + " keeps its authored count " + std::to_string(cells[i].buyCount);
    if (!ParseDecimal(pieces[i], &v) || v < 0) {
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
  const float perHour = static_cast<float>(a * 360) * hour;
  const float cap = static_cast<float>(a * 2880);
  const float reward = std::min(perHour, cap);
  if (!std::isfinite(reward)) return 0;
  return static_cast<int64_t>(reward);
}

Merge::ItemRef GameManager::GetNewShip() {
  if (!allCellType) return nullptr;
  const auto t = static_cast<size_t>(TopShipLv());
  if (t >= allCellType->itemList.size() || !allCellType->itemList[t].item) return nullptr;
  return std::make_shared<Merge::ItemData_SO>(*allCellType->itemList[t].item);
}

void GameManager::PlaySound(std::string_view sound) { ff::Audio::Play(sound); }
void GameManager::StopSound() { ff::Audio::StopAll(); }

void GameManager::SendGameMessage(const std::string& msg) {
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
  if (auto* ui = UIManager::Instance()) ui->currentType = UIType::rush;
}

void GameManager::EndRush() {
  Broadcast("Fade");
}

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
