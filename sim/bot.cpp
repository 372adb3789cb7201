#include "sim/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "host/probe.h"
#include "merge/inventory_manager.h"
#include "merge/merge_controller.h"
#include "merge/ui/item_container.h"
#include "merge/ui/item_slot.h"
#include "merge/ui/shop_popup.h"
#include "platform/camera.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/course/block_cell.h"
#include "rush/course/block_row.h"
#include "rush/course/block_spawner.h"
#include "rush/course/rush_controller.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/player_controller.h"
#include "rush/ship/rush_ui.h"

namespace Sim {

using ff::GameObject;
using ff::Vector2;
using Script::GameManager;

bool FindProfile(std::string_view name, BotProfile* out) {
  BotProfile p;
  p.name = std::string(name);
  if (name == "idle") {
    // The baseline: what the economy pays a player who never steers.
    p.thinkSeconds = 1.0f;
    p.steer = false;
    p.shop = false;
    p.runEveryMinutes = 10;
  } else if (name == "casual") {
    p.thinkSeconds = 0.6f;
    p.steer = true;
    p.reactSeconds = 0.45f;
    p.aimNoise = 4.f;
    p.misjudge = 0.25f;
    p.runEveryMinutes = 6;
    p.sessionMinutes = 20;
    p.awayMinutes = 40;
  } else if (name == "expert") {
    p.thinkSeconds = 0.25f;
    p.steer = true;
    p.reactSeconds = 0;
    p.aimNoise = 0;
    p.misjudge = 0;
    p.videos = true;
    p.runEveryMinutes = 3;
    p.sessionMinutes = 30;
    p.awayMinutes = 30;
    p.ads = "ready";
  } else {
    return false;
  }
  *out = p;
  return true;
}

std::vector<std::string> ProfileNames() { return {"idle", "casual", "expert"}; }

namespace {

// What the finger aims at must be on the screen and shown.
std::optional<Vector2> CentreOf(GameObject* go) {
  if (!go || !go->ActiveInHierarchy()) return std::nullopt;
  return ff::host::ScreenCentre(*go);
}

std::optional<Vector2> Find(ff::World& world, std::string_view path) {
  return CentreOf(ff::host::FindForScript(world, path));
}

bool Active(ff::World& world, std::string_view path) {
  GameObject* go = ff::host::FindForScript(world, path);
  return go && go->ActiveInHierarchy();
}

// The popup shown on top, settled (not fading in or out), or nullptr.
ff::Popup* TopPopup(ff::World& world, bool* animating) {
  ff::ViewSystem* views = ff::ViewSystem::current();
  *animating = false;
  if (!views || views->ShownPopupCount() == 0) return nullptr;
  ff::Popup* top = nullptr;
  GameObject* layer = views->popupLayer();
  if (!layer) return nullptr;
  (void)world;
  for (GameObject* child : layer->children()) {
    if (!child->ActiveInHierarchy()) continue;
    auto* p = child->GetComponent<ff::Popup>();
    if (!p || !p->IsShown()) continue;
    top = p;
  }
  if (top && top->IsAnimating()) *animating = true;
  return top;
}

int32_t SlotLevel(const Script::Merge::InventoryItem& cell) { return cell.item ? cell.item->itemLv : 0; }

}  // namespace

Bot::Bot(BotProfile profile, uint64_t seed) : profile_(std::move(profile)), rng_(seed) {}

void Bot::BeginSession(bool adsOn, double t) {
  idleSince_ = t;
  adsOn_ = adsOn;
  overlay_.Reset();
  plan_.clear();
  planAt_ = 0;
  waitFrames_ = 0;
  nextThink_ = 0;
  windingDown_ = false;
  inRun_ = false;
  runResultSeen_ = false;
  fingerDown_ = false;
  aimedRow_ = nullptr;
  aimSet_ = false;
  shopTarget_ = 0;
}

std::vector<RunRecord> Bot::TakeRuns() {
  std::vector<RunRecord> out;
  out.swap(done_);
  return out;
}

Touch Bot::Tap(Vector2 at, int settleFrames) {
  plan_ = {{Touch::Down, at}, {Touch::Up, at}};
  planAt_ = 0;
  waitFrames_ = settleFrames;
  return NextPlanned();
}

Touch Bot::Drag(Vector2 from, Vector2 to, int settleFrames, int holdFrames) {
  // A finger's drag: down, eight steps on the way, up, as the script's drag does.
  constexpr int kMoves = 8;
  plan_.clear();
  plan_.push_back({Touch::Down, from});
  for (int i = 1; i <= kMoves; ++i) {
    const float k = static_cast<float>(i) / kMoves;
    plan_.push_back({Touch::Move, from + (to - from) * k});
  }
  // Held still before the release: a list scrolled this way stops where the finger left it.
  for (int i = 0; i < holdFrames; ++i) plan_.push_back({Touch::None, to});
  plan_.push_back({Touch::Up, to});
  planAt_ = 0;
  waitFrames_ = settleFrames;
  return NextPlanned();
}

Touch Bot::NextPlanned() {
  if (planAt_ < plan_.size()) return plan_[planAt_++];
  return {};
}

bool Bot::WindDown(ff::World& world) {
  windingDown_ = true;
  if (planAt_ < plan_.size() || fingerDown_ || inRun_) return false;
  const auto* ui = Script::UIManager::Instance();
  ff::ViewSystem* views = ff::ViewSystem::current();
  (void)world;
  return ui && ui->currentType == Script::UIType::merge && (!views || views->ShownPopupCount() == 0);
}

Touch Bot::Frame(ff::World& world, double t, float dt) {
  // A gesture in progress goes on, then the screen is given time to answer.
  if (planAt_ < plan_.size()) return NextPlanned();
  if (waitFrames_ > 0) {
    --waitFrames_;
    return {};
  }
  // Test ads cover everything: wait for their close button. Looked for now and then only: a
  // search of the scene by name every frame would cost more than the frame.
  if (adsOn_ && ++overlayLook_ % 8 == 0) overlay_ = ff::Ref<GameObject>(ff::host::FindForScript(world, "AdOverlay"));
  if (GameObject* overlay = overlay_.Get(); overlay && overlay->ActiveInHierarchy()) {
    if (fingerDown_) {
      fingerDown_ = false;
      return {Touch::Up, finger_};
    }
    // A video pays only when watched to the end: its countdown says so; an interstitial's close
    // button shows when it may be closed.
    if (GameObject* countdown = ff::host::FindForScript(world, "AdOverlay/countdown");
        countdown && countdown->ActiveInHierarchy()) {
      auto text = ff::host::ShownText(*countdown);
      if (!text || *text != "Reward earned!") return {};
    }
    if (auto at = Find(world, "AdOverlay/closeBtn")) return Tap(*at, 20);
    return {};
  }
  bool handled = false;
  Touch popup = PopupFrame(world, t, &handled);
  if (handled) {
    idleSince_ = t;
    return popup;
  }
  const auto* ui = Script::UIManager::Instance();
  if (ui && ui->currentType == Script::UIType::rush) return RushFrame(world, t, dt);
  if (fingerDown_) {
    fingerDown_ = false;
    return {Touch::Up, finger_};
  }
  if (!ui || ui->currentType != Script::UIType::merge || !Active(world, "MergeUI")) {
    if (t - idleSince_ > 120 && stuck_.empty()) {
      char at[160];
      std::snprintf(at, sizeof at, "the merge screen did not come back (at %.2f h, mode %d, merge view %s, %d popups)",
                    t / 3600, ui ? static_cast<int>(ui->currentType) : -1, Active(world, "MergeUI") ? "shown" : "hidden",
                    ff::ViewSystem::current() ? ff::ViewSystem::current()->ShownPopupCount() : -1);
      stuck_ = at;
    }
    return {};
  }
  if (inRun_ && runResultSeen_) FinishRun(t);
  idleSince_ = t;
  if (t < nextThink_) return {};
  nextThink_ = t + profile_.thinkSeconds;
  return MergeFrame(world, t);
}

void Bot::FinishRun(double t) {
  (void)t;
  run_.reward = std::max<int64_t>(0, GameManager::Money - moneyAtResult_);
  done_.push_back(run_);
  inRun_ = false;
  runResultSeen_ = false;
}

Touch Bot::PopupFrame(ff::World& world, double t, bool* handled) {
  bool animating = false;
  ff::Popup* top = TopPopup(world, &animating);
  if (!top) return {};
  *handled = true;
  if (animating) return {};
  const std::string& name = top->gameObject()->name;
  // A video that does not come (none loaded yet, the button locked) is given up after a few
  // presses for the plain way out, as a player would.
  if (top != videoPopup_.Get()) {
    videoPopup_ = ff::Ref<ff::Popup>(top);
    videoPresses_ = 0;
  }
  const bool video = profile_.videos && videoPresses_ < 3;
  auto tap = [&](std::string_view button) -> Touch {
    if (button == "rvBtn" || button == "rvClaim") ++videoPresses_;
    if (auto at = Find(world, name + "/panel/" + std::string(button))) return Tap(*at, 30);
    return {};
  };
  if (name == "RushFinish" || name == "StageOver") {
    if (inRun_ && !runResultSeen_) {
      auto* rm = Rush::RushManager::Instance();
      run_.rows = rm ? rm->rowPass : 0;
      run_.won = rm && rm->StageCleared();
      run_.seconds = t - runStart_;
      runResultSeen_ = true;
      moneyAtResult_ = GameManager::Money;
    }
    if (name == "RushFinish") return tap(video ? "rvBtn" : "calimBtn");
    return tap(video ? "rvClaim" : "claimBtn");
  }
  if (name == "NewLock") return tap(video ? "rvClaim" : "claimBtn");
  if (name == "OfflineReward") return tap("claimBtn");
  if (name == "SignPopup") return tap(video ? "rvClaim" : "claimBtn");
  if (name == "WeaponShop") {
    Touch out;
    if (ShopFrame(world, &out)) return out;
    return tap("closeBtn");
  }
  // A popup the bot does not know: its first button that says something.
  if (stuck_.empty()) stuck_ = "an unknown popup \"" + name + "\"";
  return tap("closeBtn");
}

// Inside the shop: the row picked before opening it, scrolled into view and bought once.
bool Bot::ShopFrame(ff::World& world, Touch* out) {
  if (shopTarget_ <= 0 || shopTries_ > 8) {
    // Not bought: the shop waits a while, so a row out of reach does not hold the bot for ever.
    if (shopTarget_ > 0) shopAfter_ = shopVisitAt_ + 120;
    shopTarget_ = 0;
    return false;
  }
  GameObject* shop = ff::host::FindForScript(world, "WeaponShop");
  auto* popup = shop ? shop->GetComponent<Script::UI::Popup::ShopPopup>() : nullptr;
  auto* rows = popup ? popup->shopBag.Get() : nullptr;
  GameObject* list = ff::host::FindForScript(world, "WeaponShop/panel/list");
  auto* listRect = list ? list->GetComponent<ff::RectTransform>() : nullptr;
  if (!rows || !listRect) return false;
  const ff::Rect view = listRect->ScreenRect();
  for (const auto& slotRef : rows->slots) {
    auto* slot = slotRef.Get();
    auto* row = slot ? dynamic_cast<Script::Merge::UI::ShopItemUI*>(slot->itemUI.Get()) : nullptr;
    if (!row || (row->item ? row->item->itemLv : 0) != shopTarget_) continue;
    if (!row->CanBuy()) break;
    auto at = CentreOf(row->buyButton.Get() ? row->buyButton->gameObject() : nullptr);
    if (!at) break;
    ++shopTries_;
    const float margin = 90;
    if (at->y < view.y + margin || at->y > view.y + view.h - margin) {
      // Out of sight: a slow drag of the list towards it, as a thumb would.
      const Vector2 from = view.Centre();
      const float want = view.Centre().y - at->y;
      const float step = std::clamp(want, -view.h * 0.35f, view.h * 0.35f);
      *out = Drag(from, {from.x, from.y + step}, 20, 30);
      return true;
    }
    shopTarget_ = 0;  // one purchase per visit
    *out = Tap(*at, 20);
    return true;
  }
  shopTarget_ = 0;
  return false;
}

Touch Bot::MergeFrame(ff::World& world, double t) {
  auto* inv = Script::Merge::InventoryManager::Instance();
  auto* mc = Script::Merge::MergeController::Instance();
  auto* gm = GameManager::Instance();
  if (!inv || !inv->tempbag || !inv->bagContainer.Get() || !gm) return {};
  const auto& cells = inv->tempbag->itemList;
  const auto& slots = inv->bagContainer->slots;
  const size_t n = std::min(cells.size(), slots.size());
  auto slotAt = [&](size_t i) -> std::optional<Vector2> {
    return CentreOf(slots[i].Get() ? slots[i]->gameObject() : nullptr);
  };
  int32_t best = 0, free = 0;
  size_t bestAt = 0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t lv = SlotLevel(cells[i]);
    if (lv == 0) ++free;
    if (lv > best) best = lv, bestAt = i;
  }
  const int32_t flown = gm->playerData ? gm->playerData->shipLv : 0;
  const int32_t top = GameManager::TopShipLv();

  // A rush when one is due and nothing is left to do first: the strongest ship flies.
  const bool runDue = !windingDown_ && best > 0 &&
                      (t - lastRunEnd_ >= profile_.runEveryMinutes * 60.0 || top > topAtLastStage_);
  // The best pair: the highest level with two of it, below the top merge.
  for (int32_t lv = std::min(best, GameManager::MaxItemLv); lv >= 1; --lv) {
    int a = -1, b = -1;
    for (size_t i = 0; i < n; ++i) {
      if (SlotLevel(cells[i]) != lv) continue;
      (a < 0 ? a : b) = static_cast<int>(i);
      if (b >= 0) break;
    }
    if (b < 0) continue;
    auto from = slotAt(static_cast<size_t>(a)), to = slotAt(static_cast<size_t>(b));
    if (from && to) return Drag(*from, *to, 20);
  }
  if (runDue) {
    if (flown != best) {
      if (auto at = slotAt(bestAt)) return Tap(*at, 10);
    }
    if (auto at = Find(world, profile_.endless ? "startRushBtn" : "startRushStage")) {
      inRun_ = true;
      runResultSeen_ = false;
      runStart_ = t;
      run_ = RunRecord{};
      run_.startHours = t / 3600.0;
      run_.stage = !profile_.endless;
      run_.stageLevel = gm->GameLV();
      run_.shipLevel = flown;
      if (gm->playerData) {
        run_.force = gm->playerData->force;
        run_.shield = gm->playerData->shield;
      }
      lastRunEnd_ = t;  // counted from the start until the run ends
      topAtLastStage_ = top;
      aimedRow_ = nullptr;
      aimSet_ = false;
      return Tap(*at, 30);
    }
  }
  if (windingDown_) return {};
  // Buy: the buy button's level, or a better shop row.
  const auto* table = gm->allCellType.get();
  const int32_t buyLv = mc && mc->normalCell ? mc->normalCell->itemLv : 0;
  const int64_t buyPrice = table && buyLv >= 1 ? table->ItemNeedMoney(buyLv - 1) : std::numeric_limits<int64_t>::max();
  if (free > 0 && profile_.shop && table && t >= shopAfter_) {
    // Money rows stop three below the top level; the two above them ask for gems.
    for (int32_t lv = top - 1; lv > buyLv && lv >= 1; --lv) {
      bool affordable;
      if (lv > top - 3) affordable = GameManager::Gem >= (lv == top - 1 ? 20 : 10);
      else affordable = lv <= static_cast<int32_t>(table->itemList.size()) && GameManager::Money >= table->ItemNeedMoney(lv - 1);
      if (!affordable) continue;
      if (auto at = Find(world, "shopButton")) {
        shopTarget_ = lv;
        shopTries_ = 0;
        shopVisitAt_ = t;
        return Tap(*at, 40);
      }
      break;
    }
  }
  if (free > 0 && GameManager::Money >= buyPrice) {
    if (auto at = Find(world, "buyButton")) return Tap(*at, 8);
  }
  // Full with no pair: the lowest item goes, unless it is the best one.
  if (free == 0 && profile_.sell) {
    int32_t low = std::numeric_limits<int32_t>::max();
    size_t lowAt = 0;
    for (size_t i = 0; i < n; ++i) {
      const int32_t lv = SlotLevel(cells[i]);
      if (lv > 0 && lv < low) low = lv, lowAt = i;
    }
    if (low < best) {
      auto from = slotAt(lowAt);
      auto to = Find(world, "Trash");
      if (from && to) return Drag(*from, *to, 20);
    }
  }
  return {};
}

Touch Bot::RushFrame(ff::World& /*world*/, double t, float dt) {
  (void)dt;
  auto* rm = Rush::RushManager::Instance();
  Rush::PlayerController* ship = rm ? rm->player.Get() : nullptr;
  Rush::RushController* lane = rm ? rm->rushCtrl.Get() : nullptr;
  auto release = [&]() -> Touch {
    if (!fingerDown_) return {};
    fingerDown_ = false;
    return {Touch::Up, finger_};
  };
  if (!profile_.steer || !ship || !lane || ship->isDead) return release();
  ++steerFrames_;
  const float shipX = ship->gameObject()->transform.Position().x;
  const float shipY = ship->gameObject()->transform.Position().y;

  // The next row the ship meets: the lowest one wholly ahead of it. While a row is alongside the
  // ship, a sideways move would only run into that row's boxes from the side: the finger waits.
  constexpr float kAlongside = 16;  // lane units: about a box's depth and the ship's half length
  Rush::BlockRow* next = nullptr;
  bool alongside = false;
  const auto& rows = lane->Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    Rush::BlockRow* row = rows[i].Get();
    if (!row || !row->gameObject()->ActiveInHierarchy()) continue;
    const float y = row->gameObject()->transform.Position().y;
    if (y < shipY - kAlongside) continue;
    if (y <= shipY + kAlongside) {
      alongside = true;
      continue;
    }
    next = row;
    break;
  }
  if (next && next->gameObject() != aimedRow_) {
    aimedRow_ = next->gameObject();
    rowSeenAt_ = t;
    aimSet_ = false;
  }
  if (next && !aimSet_ && t - rowSeenAt_ >= profile_.reactSeconds) {
    // Every column of the lane: an energy cell is best, then an open column (no box, or a box
    // already broken), then the weakest box; among equals the nearest, so the ship moves no
    // more than it must.
    struct Column {
      float score, x;
    };
    Column columns[8];
    int count = 0;
    if (Rush::BlockSpawner* spawner = rm->spawner.Get()) {
      for (const auto& pos : spawner->spawnerPos) {
        if (count == 8) break;
        if (GameObject* p = pos.Get()) columns[count++] = {0, p->transform.Position().x};
      }
    }
    for (const auto& cellRef : next->cells) {
      Rush::BlockCell* cell = cellRef.Get();
      if (!cell || !cell->gameObject()->ActiveInHierarchy() || !cell->Touchable()) continue;
      float score;
      if (cell->type == Rush::BlockType::Energy) score = -static_cast<float>(cell->EnergyCount());
      else if (cell->type == Rush::BlockType::Box) score = static_cast<float>(cell->Strength());
      else continue;
      const float x = cell->gameObject()->transform.Position().x;
      // The cell stands in the column nearest to it.
      int at = -1;
      for (int i = 0; i < count; ++i)
        if (at < 0 || std::fabs(columns[i].x - x) < std::fabs(columns[at].x - x)) at = i;
      if (at >= 0) columns[at].score = score;
      else if (count < 8) columns[count++] = {score, x};
    }
    if (count > 0) {
      auto better = [&](const Column& a, const Column& b) {
        if (a.score != b.score) return a.score < b.score;
        return std::fabs(a.x - shipX) < std::fabs(b.x - shipX);
      };
      for (int i = 1; i < count; ++i)  // five columns: an insertion sort
        for (int j = i; j > 0 && better(columns[j], columns[j - 1]); --j) std::swap(columns[j], columns[j - 1]);
      int pick = 0;
      std::uniform_real_distribution<float> u(0, 1);
      if (profile_.misjudge > 0 && count > 1 && u(rng_) < profile_.misjudge) pick = 1;
      aimX_ = columns[pick].x;
      if (profile_.aimNoise > 0) aimX_ += (u(rng_) * 2 - 1) * profile_.aimNoise;
      aimSet_ = true;
    }
  }
  if (!aimSet_ || alongside || ship->InContact()) return {};  // pressing a box or beside a row: the finger rests
  // Lane units to screen pixels at the ship, through the lane's camera.
  ff::Camera* cam = nullptr;
  if (auto* hud = Rush::RushUI::Current()) cam = hud->rushCam.Get();
  if (!cam) cam = ff::Camera::main();
  if (!cam) return release();
  const ff::Vector3 p = ship->gameObject()->transform.Position();
  const float pxPerUnit = cam->WorldToScreenPoint({p.x + 1, p.y, p.z}).x - cam->WorldToScreenPoint(p).x;
  const float error = aimX_ - shipX;
  if (std::fabs(error) < 1.0f || !(std::fabs(pxPerUnit) > 1e-3f)) return {};  // on target: the finger rests
  if (!fingerDown_ || finger_.x < 60 || finger_.x > ff::kScreenWidth - 60) {
    // A thumb low on the screen, re-placed when it runs out of room.
    fingerDown_ = true;
    finger_ = {ff::kScreenWidth * 0.5f, ff::kScreenHeight * 0.8f};
    if (fingerDown_) {
      plan_ = {{Touch::Down, finger_}};
      planAt_ = 1;
      return {Touch::Down, finger_};
    }
  }
  // The ship follows the finger's travel times the HUD's gain; a thumb moves at most ~90 px a frame.
  float px = error / Rush::RushUI::kTouchGain * pxPerUnit;
  px = std::clamp(px, -90.f, 90.f);
  finger_.x += px;
  return {Touch::Move, finger_};
}

}  // namespace Sim
