#include "rush/ship/rush_ui.h"

#include <cmath>

#include "core/game_manager.h"
#include "core/ui_manager.h"
#include "core/ui/feedback.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/view.h"
#include "rush/course/rush_controller.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/player_controller.h"

namespace Rush {

namespace {

using Script::UI::PlaceAt;
using Script::UI::SetText;
using Script::UI::WorldPos;

bool IsStage() {
  const auto* gm = Script::GameManager::Instance();
  return gm && gm->isRushStage;
}

// The rush manager keeps the best run; with none there is no run to compare with.
int32_t BestRun(RushManager* m) { return m ? m->TopRowPass() : 0; }

void SetActive(const ff::Ref<ff::GameObject>& go, bool on) {
  if (ff::GameObject* g = go.Get()) g->SetActive(on);
}

void ShowCounter(const ff::Ref<ff::UIText>& counter, bool on) {
  if (ff::UIText* t = counter.Get()) t->gameObject()->SetActive(on);
}

}  // namespace

// ---- creation, show and hide ----

void RushUI::Awake() {
  effectCount = kEffectCount;
  td = &ff::Input::CurrentTouch();
  bgCanMove = false;
  mouseAction.reserve(4);
  // Twice the standing size before the ring has to grow: two numbers fly per row at most, and a
  // row passes every second or so against a clip of under a second.
  textEffectPool.reserve(static_cast<size_t>(effectCount) * 2 + 2);
  for (int32_t i = 0; i < effectCount; ++i)
    if (ff::GameObject* e = textEffect ? textEffect.CloneUnder(gameObject()) : nullptr) {
      if (auto* fx = e->GetComponent<TextEffect>()) fx->hud = ff::Ref<RushUI>(this);
      e->SetActive(false);
      textEffectPool.push_back(ff::Ref<ff::GameObject>(e));
    }
  if (ff::GameObject* tip = tipObj.Get()) tipOriPos = tip->transform.localPosition;
  if (ff::Button* b = pauseBtn.Get()) {
    const ff::Ref<RushUI> self(this);
    b->AddListener([self] {
      if (RushUI* h = self.Get()) h->Pause();
    });
  }
  BindOperation("Pause", [this] { Pause(); });
  // Registering refreshes the HUD of the mode in force, so the pool is filled first.
  if (auto* ui = Script::UIManager::Instance()) {
    ff::View* view = gameObject()->GetComponentInParent<ff::View>();
    ui->RegisteUI(Script::UIType::rush, view);
  }
}

RushUI* RushUI::Current() {
  const auto* ui = Script::UIManager::Instance();
  return ui ? ui->Hud<RushUI>(Script::UIType::rush) : nullptr;
}

void RushUI::RegisterShip(PlayerController& ship) {
  RegisterPlayer(ship.gameObject());
  if (shipMoveReceiver_) RemoveMouseAction(shipMoveReceiver_);
  const ff::Ref<PlayerController> target(&ship);
  shipMoveReceiver_ = AddMouseAction([target](ff::Vector3 move) {
    if (PlayerController* p = target.Get()) p->MoveToPoint(move);
  });
}

void RushUI::RemoveShipReceiver() {
  if (!shipMoveReceiver_) return;
  RemoveMouseAction(shipMoveReceiver_);
  shipMoveReceiver_ = 0;
}

void RushUI::OnEnable() {
  ff::Audio::PlayLoop("Rush BGM");
  auto* gm = Script::GameManager::Instance();
  if (gm) gm->playMode = Script::UIType::rush;
  if (ff::GameObject* tip = tipObj.Get()) tip->transform.localPosition = tipOriPos;
  if (ff::UIImage* bar = progressBar.Get()) bar->fillAmount = 0;
  const bool stage = IsStage();
  SetActive(topUIStage, stage);
  SetActive(topUIRush, !stage);
  // Last run's record burst is over; the label of the stage played is this run's.
  SetActive(newPassEffect, false);
  if (gm) SetText(stageText.Get(), "Stage ", gm->GameLV());
  SetActive(dragHint, true);
}

void RushUI::OnDisable() {
  // Time never stays stopped behind a rush that is no longer shown.
  EndPause();
  if (auto* gm = Script::GameManager::Instance())
    gm->StopSound();
  else
    ff::Audio::StopAll();
  ReclaimEffects();
  // Out of the pool first, then destroyed: the pool never holds an effect on its way out.
  while (textEffectPool.size() > static_cast<size_t>(effectCount < 0 ? 0 : effectCount))
    if (ff::GameObject* e = textEffectPool.pop_front().Get()) ff::Destroy(e);
}

// Numbers cut off by the hide never reach their clip's end: they go back to the pool here.
void RushUI::ReclaimEffects() {
  ff::GameObject* self = gameObject();
  for (size_t i = 0; i < self->ChildCount(); ++i) {
    ff::GameObject* child = self->GetChild(i);
    if (child->activeSelf() && !child->destroyPending() && child->GetComponent<TextEffect>()) AddTextEffect(child);
  }
}

// ---- the frame ----

void RushUI::Update() {
  if (paused_) return;
  if (bgCanMove) BackgroundMove();
  if (!CanCtrl()) return;
  // A ship that is out of the run needs no hint to steer it.
  if (const PlayerController* ship = Ship(); ship && ship->isDead) Moved();
  if (ff::Input::GetPointerDown()) {
    SetShipOnMove(true);
    ScreenToWorld(ff::Input::PointerPosition(), &lastPos);
  }
  if (ff::Input::GetPointer() && td && td->duration > kMinTouchSeconds) TouchStep(td->Distance(), td->start, td->position);
  if (ff::Input::GetPointerUp()) SetShipOnMove(false);
  KeyStep();
}

void RushUI::TouchStep(float distance, ff::Vector2 /*start*/, ff::Vector2 current) {
  // The finger has not left where it landed: no move.
  if (!(distance > 0)) return;
  ff::Vector3 w;
  if (!ScreenToWorld(current, &w)) return;
  // The ship follows the finger's movement since the last step, wherever the finger landed.
  OnMouseAction(w - lastPos);
  lastPos = w;
  Moved();
}

// Arrow keys and A/D: the same move vector a finger sends, sized so that the ship itself goes
// keySpeed units a second after the gain.
void RushUI::KeyStep() {
  float dx = 0, dy = 0;
  if (ff::Input::GetKey("Right") || ff::Input::GetKey("D")) dx += 1;
  if (ff::Input::GetKey("Left") || ff::Input::GetKey("A")) dx -= 1;
  if (ff::Input::GetKey("Up")) dy += 1;
  if (ff::Input::GetKey("Down")) dy -= 1;
  if (dx == 0 && dy == 0) {
    if (keysMoving_) {
      keysMoving_ = false;
      if (!ff::Input::GetPointer()) SetShipOnMove(false);
    }
    return;
  }
  keysMoving_ = true;
  SetShipOnMove(true);
  const float step = keySpeed * ff::Time::deltaTime() / kTouchGain / std::sqrt(dx * dx + dy * dy);
  OnMouseAction({dx * step, dy * step, 0});
  Moved();
}

void RushUI::Moved() {
  if (ff::GameObject* hint = dragHint.Get(); hint && hint->activeSelf()) hint->SetActive(false);
}

void RushUI::LateUpdate() {
  if (!bgCanMove || paused_) return;
  ff::GameObject* out = outPos.Get();
  ff::GameObject* top = topPos.Get();
  if (!out || !top) return;
  const float outY = out->transform.Position().y;
  for (const ff::Ref<ff::GameObject>& ref : backGround) {
    ff::GameObject* tile = ref.Get();
    ff::GameObject* highest = topBg.Get();
    if (!tile || !highest || !(tile->transform.Position().y < outY)) continue;
    top->transform.SetPosition(highest->transform.Position() + ff::Vector3{0, kTileStep, 0});
    tile->transform.SetPosition(top->transform.Position());
    topBg = ff::Ref<ff::GameObject>(tile);
  }
}

void RushUI::BackgroundMove() {
  const ff::Vector3 step{0, -bgSpeed * ff::Time::deltaTime(), 0};
  for (const ff::Ref<ff::GameObject>& ref : backGround)
    if (ff::GameObject* tile = ref.Get()) tile->transform.SetPosition(tile->transform.Position() + step);
}

// ---- the pause ----

bool RushUI::RunInPlay() const {
  const auto* ui = Script::UIManager::Instance();
  const RushManager* manager = RushManager::Instance();
  const PlayerController* ship = Ship();
  return ui && ui->currentType == Script::UIType::rush && manager && manager->rushCtrl && !manager->RunEnded() &&
         ship && !ship->isDead && CanCtrl();
}

void RushUI::Pause() {
  if (paused_ || !RunInPlay()) return;
  paused_ = true;
  pausedScale_ = ff::Time::timeScale();
  ff::Time::SetTimeScale(0);
  // The finger or the keys that were steering let go: nothing steers while the run stands still.
  SetShipOnMove(false);
  keysMoving_ = false;
  if (ff::ViewSystem* views = ff::ViewSystem::current())
    if (ff::Popup* popup = views->GetPopup("Paused")) {
      popup->Show();
      pausePopup_ = ff::Ref<ff::Popup>(popup);
    }
}

void RushUI::EndPause() {
  if (!paused_) return;
  paused_ = false;
  ff::Time::SetTimeScale(pausedScale_);
  if (ff::Popup* popup = pausePopup_.Get()) popup->Hide();
  pausePopup_.Reset();
  // A finger still down goes on steering from where it is now.
  if (ff::Input::GetPointer()) ScreenToWorld(ff::Input::PointerPosition(), &lastPos);
}

void RushUI::Resume() { EndPause(); }

void RushUI::LeaveRun() {
  if (!paused_) return;
  EndPause();
  // The same end as a spent shield: the routine waits in game time, which runs again now.
  if (RushManager* manager = RushManager::Instance()) manager->StartRoutine(manager->PlayerLose());
}

// ---- the ship and the move event ----

void RushUI::RegisterPlayer(ff::GameObject* ship) {
  player = ff::Ref<ff::GameObject>(ship);
  ship_ = ff::Ref<PlayerController>(ship ? ship->GetComponent<PlayerController>() : nullptr);
  canCtrl = ship != nullptr;
  bgCanMove = ship != nullptr;
  keysMoving_ = false;
  // A finger that went down before control started (on the rush button, during the fade, in the
  // last run) is followed from where it is now, not from where an old step left it.
  if (ship && ff::Input::GetPointer()) {
    SetShipOnMove(true);
    ScreenToWorld(ff::Input::PointerPosition(), &lastPos);
  }
}

void RushUI::UnRegisterPlayer() {
  // The run is over: a hint to steer would be a wrong one now.
  SetActive(dragHint, false);
  player = nullptr;
  ship_ = nullptr;
  canCtrl = false;
  bgCanMove = false;
  keysMoving_ = false;
}

int RushUI::AddMouseAction(MoveReceiver receiver) {
  if (!receiver) return 0;
  const int id = nextReceiver_++;
  for (Receiver& r : mouseAction)
    if (!r.fn) {
      r = {id, std::move(receiver)};
      return id;
    }
  if (raising_) {
    // The list cannot grow under a move being raised: this one joins from the next move.
    pendingReceivers_.push_back({id, std::move(receiver)});
    return id;
  }
  mouseAction.push_back({id, std::move(receiver)});
  return id;
}

void RushUI::RemoveMouseAction(int id) {
  if (id <= 0) return;
  for (Receiver& r : mouseAction)
    if (r.id == id) {
      r.id = 0;
      if (raising_)
        r.dropped = true;  // its function may be the one running: cleared after the move
      else
        r.fn = nullptr;
    }
  for (Receiver& r : pendingReceivers_)
    if (r.id == id) r = {};
}

bool RushUI::HasMouseAction() const {
  for (const Receiver& r : mouseAction)
    if (r.fn && r.id != 0) return true;
  return false;
}

void RushUI::OnMouseAction(ff::Vector3 move) {
  if (!HasMouseAction()) return;
  const ff::Vector3 v{kTouchGain * move.x, kTouchGain * move.y, 0};
  raising_ = true;
  for (size_t i = 0; i < mouseAction.size(); ++i)
    if (mouseAction[i].id != 0 && mouseAction[i].fn) mouseAction[i].fn(v);
  raising_ = false;
  for (Receiver& r : mouseAction)
    if (r.dropped) r = {};
  for (Receiver& r : pendingReceivers_)
    if (r.fn) mouseAction.push_back(std::move(r));
  pendingReceivers_.clear();
}

PlayerController* RushUI::Ship() const { return ship_.Get(); }

void RushUI::SetShipOnMove(bool on) {
  if (PlayerController* ship = Ship()) ship->onMove = on;
}

ff::Camera* RushUI::Camera() const {
  if (ff::Camera* cam = rushCam.Get()) return cam;
  return ff::Camera::main();
}

bool RushUI::ScreenToWorld(ff::Vector2 screen, ff::Vector3* out) const {
  const ff::Camera* cam = Camera();
  if (!cam) return false;
  *out = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return true;
}

// ---- the background hand-over ----

void RushUI::SetBg(const std::vector<ff::Ref<ff::GameObject>>& tiles) {
  if (tiles.empty()) {
    ff::Log::Error("RushUI.SetBg: the rush background handed over no tile; the background does not scroll");
    backGround.clear();
    topBg = nullptr;
    return;
  }
  backGround = tiles;
  topBg = tiles.front();
}

void RushUI::setBgStartEnd(ff::GameObject* top, ff::GameObject* bottom) {
  topPos = ff::Ref<ff::GameObject>(top);
  outPos = ff::Ref<ff::GameObject>(bottom);
}

// ---- the counters and their numbers ----

ff::GameObject* RushUI::GetTextEffect() {
  while (!textEffectPool.empty()) {
    if (ff::GameObject* e = textEffectPool.pop_front().Get(); e && !e->destroyPending()) {
      e->SetActive(true);
      return e;
    }
  }
  ff::GameObject* e = textEffect ? textEffect.CloneUnder(gameObject()) : nullptr;
  if (e)
    if (auto* fx = e->GetComponent<TextEffect>()) fx->hud = ff::Ref<RushUI>(this);
  return e;
}

void RushUI::AddTextEffect(ff::GameObject* effect) {
  // Already idle (in the pool) or on its way out: a second hand-back would queue it twice.
  if (!effect || effect->destroyPending() || !effect->activeSelf()) return;
  UpdateText();
  effect->SetActive(false);
  if (auto* text = effect->GetComponentInChildren<ff::UIText>(true)) text->fontSize = kEffectFontSize;
  textEffectPool.push_back(ff::Ref<ff::GameObject>(effect));
}

namespace {

// A floating number showing n, over the counter it stands for.
void ShowNumber(ff::GameObject* effect, int32_t n, const ff::Ref<ff::UIText>& over) {
  if (!effect) return;
  SetText(effect->GetComponentInChildren<ff::UIText>(true), {}, n);
  if (ff::UIText* counter = over.Get()) PlaceAt(effect, WorldPos(counter->gameObject()));
}

}  // namespace

void RushUI::UpdateUI() {
  RushManager* m = RushManager::Instance();
  if (!m) return;
  if (!IsStage()) {
    const int32_t rows = m->rowPass;
    const int32_t best = BestRun(m);
    if (rows >= 1) {
      if (rows < best) {
        ShowNumber(GetTextEffect(), rows, newPass);
        ShowCounter(newPass, false);
      } else {
        ShowNumber(GetTextEffect(), rows, newPass);
        ShowNumber(GetTextEffect(), rows, oldPass);
        ShowCounter(newPass, false);
        ShowCounter(oldPass, false);
      }
    }
    // The stored best changes only at a game over, so this is the one row of the run that ties it.
    if (best != 0 && best == rows)
      if (ff::GameObject* fx = newPassEffect.Get()) {
        fx->SetActive(true);
        ff::GameObject* anchor = oldPass ? oldPass->gameObject()->parent() : nullptr;
        if (anchor) {
          ff::Vector3 at = WorldPos(anchor);
          at.z = anchor->transform.Position().z - 10;
          PlaceAt(fx, at);
          ff::Vector3 p = fx->transform.Position();
          p.z = at.z;
          fx->transform.SetPosition(p);
        }
        for (ff::GameObject* child : fx->children())
          if (auto* ps = child->GetComponent<ff::ParticleEffect>()) ps->Play();
      }
    return;
  }
  if (m->rushDistance == 0) return;
  ff::UIImage* bar = progressBar.Get();
  const float fill = bar ? bar->fillAmount : 0;
  // The marker goes to where the bar stood before this row: it trails the bar by one row.
  if (ff::GameObject* tip = tipObj.Get()) tip->transform.localPosition = tipOriPos + ff::Vector3{kTipTravel * fill, 0, 0};
  if (bar) bar->fillAmount = static_cast<float>(m->rowPass) / static_cast<float>(m->rushDistance);
}

void RushUI::UpdateText() {
  if (IsStage()) return;
  RushManager* m = RushManager::Instance();
  const int32_t rows = m ? m->rowPass : 0;
  const int32_t best = BestRun(m);
  ShowCounter(newPass, true);
  ShowCounter(oldPass, true);
  SetText(newPass.Get(), {}, rows);
  SetText(oldPass.Get(), {}, best > rows ? best : rows);
}

// ---- TextEffect ----

void TextEffect::Awake() {
  BindOperation("AnimEnd", [this] { AnimEnd(); });
}

void TextEffect::AnimEnd() {
  RushUI* owner = hud ? hud.Get() : RushUI::Current();
  if (owner)
    owner->AddTextEffect(gameObject());
  else
    gameObject()->SetActive(false);
}

}  // namespace Rush
