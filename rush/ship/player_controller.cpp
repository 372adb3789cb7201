#include "rush/ship/player_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/game_manager.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "rush/course/rush_controller.h"
#include "rush/course/rush_manager.h"
#include "rush/ship/rush_ui.h"
#include "rush/ship/ship_content.h"

namespace Rush {

namespace {

constexpr float kReach = 6.f;        // least sideways reach of the move's line cast
constexpr float kPushOff = 6.f;      // distance kept from a surface the cast hits
constexpr float kGlowGain = 6.f;     // glow per second per touched box
constexpr float kGlowFade = 0.5f;    // the glow returns to rest in 2 s
constexpr float kBurstHeight = 6.f;  // the contact burst above the ship
constexpr float kBurstDepth = 6.f;   // and in front of it
constexpr float kStopMove = 0.1f;    // a shorter move is a stop for the animator
constexpr float kLeanDegrees = 24.f;  // look only: the bank of a full sideways move

// Writes value in decimal into text without allocating (it fits the short-string buffer).
void WriteInt(std::string& text, int32_t value) {
  char buf[16];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  text.assign(buf, ec == std::errc{} ? static_cast<size_t>(ptr - buf) : 0);
}

BlockCell* CellOf(const ff::Collider& other) {
  ff::GameObject* parent = other.gameObject()->parent();
  return parent ? parent->GetComponent<BlockCell>() : nullptr;
}

}  // namespace

void PlayerController::Awake() {
  isDead = false;
  if (!shipAnimator) shipAnimator = gameObject()->GetComponent<ff::Animator>();
  if (!stats) stats = gameObject()->GetComponent<CharacterStats>();
  if (!stats) ff::Log::Info("PlayerShip: no CharacterStats; the ship ignores every contact");
  // The model of the ship the stats took (the current ship, or the basic one).
  const Script::Merge::Ship_SO* ship = stats ? stats->shipTempData.get() : nullptr;
  ff::Template model;
  if (ship && ship->prefab)
    model = ship->prefab;
  else if (ship && modelFor)
    model = modelFor(*ship);
  if (model && shipTranform) shipObj = model.CloneUnder(shipTranform.Get());
  if (shieldPrefab) {
    shieldObj = shieldPrefab.CloneUnder(gameObject());
    auto* mesh = shieldObj ? shieldObj->GetComponentInChildren<ff::MeshRenderer>(true) : nullptr;
    // An instance of its own: the glow of one run never shows on the template or another ship.
    if (mesh && mesh->material) {
      ffMat = mesh->material->Clone();
      mesh->material = ffMat;
      ffOriPower = tempffPower = ffMat->GetFloat("_FresnelPower");
    }
  }
  if (auto* m = shipObj.Get()) boostTransform = m->Find("BoostPoint");
  rb = gameObject()->GetComponent<ff::Rigidbody>();
  // Room for the boxes one ship can touch at once, so contacts never allocate in a run.
  targets.reserve(8);
  died_.reserve(8);
}

void PlayerController::Start() {
  if (auto* manager = RushManager::Instance()) manager->RegisterPlayerController(this);
  if (RushUI* hud = RushUI::Current()) hud->RegisterShip(*this);
  UpdateUI();
  InitShipEffect();
}

void PlayerController::OnDisable() {
  if (RushUI* hud = RushUI::Current()) hud->RemoveShipReceiver();
  // A disabled component hears no exit for the pairs it was in: its contacts end here.
  targets.clear();
  if (isCollid) EndCollidBox();
}

void PlayerController::InitShipEffect() {
  ff::GameObject* points = boostTransform.Get();
  if (!points) return;
  // Index loop: the clones join the children of each point, not the list of points.
  for (size_t i = 0; i < points->ChildCount(); ++i) {
    ff::GameObject* point = points->GetChild(i);
    if (boostPrefab) boostPrefab.CloneUnder(point);
    if (boostPs) boostPs.CloneUnder(point);
  }
}

// ---- moves ----

void PlayerController::MoveToPoint(ff::Vector3 move) {
  if (!canWalk) return;
  onMove = true;
  if (ff::Animator* anim = shipAnimator.Get()) {
    if (move.Magnitude() < kStopMove)
      anim->SetTrigger("stopMove");
    else
      anim->SetFloat("speed", move.x);
  }
  const ff::Vector3 target = CheckBorder(CheckColliderPointX(move));
  ff::Tween::MoveTo(gameObject(), target, ff::Time::deltaTime()).SetEase(ff::Ease::Linear).SetSnapping(false);
  const float dt = std::max(ff::Time::deltaTime(), 1e-4f);
  lean_ = std::clamp(move.x / dt / 60.f, -1.f, 1.f);
}

ff::Vector3 PlayerController::CheckColliderPointX(ff::Vector3 move) {
  const ff::Vector3 p = transform().Position();
  // A small or purely vertical move still looks 6 units to its side (to the left when it has
  // no rightward part), so the ship never creeps into a barrier beside it.
  const float reach = std::fabs(move.x) >= kReach ? move.x : (move.x > 0 ? kReach : -kReach);
  ff::RaycastHit hit;
  if (ff::Physics::Linecast(p, {p.x + reach, p.y + move.y, p.z + move.z}, hit, true)) {
    const std::string& tag = hit.tag();
    if (tag == "Barrier" || tag == "Block") {
      ff::Vector3 at = hit.point + hit.normal * kPushOff;
      at.z = p.z + move.z;  // the lane is flat: the ship keeps its own depth
      return at;
    }
  }
  return p + move;
}

ff::Vector3 PlayerController::CheckBorder(ff::Vector3 point) {
  point.x = std::clamp(point.x, kShipMinX, kShipMaxX);
  point.y = std::clamp(point.y, kShipMinY, kShipMaxY);
  return point;
}

// ---- contacts ----

RushController* PlayerController::Controller() const {
  RushManager* manager = RushManager::Instance();
  return manager ? manager->rushCtrl.Get() : nullptr;
}

bool PlayerController::Listed(const BlockCell* cell) const {
  for (const auto& t : targets)
    if (t.Get() == cell) return true;
  return false;
}

void PlayerController::OnTriggerEnter(ff::Collider& other) {
  if (!canWalk || !stats || other.tag() != "Block") return;
  BlockCell* cell = CellOf(other);
  if (!cell) return;
  if (cell->type == BlockType::Energy) {
    // The energy object shows until it is picked up: a cell pays once per filling.
    ff::GameObject* look = cell->energy.Get();
    if (look && !look->activeSelf()) return;
    if (look) look->SetActive(false);
    cell->Touched();
    CollidEnergy(cell->EnergyCount());
    return;
  }
  if (cell->type != BlockType::Box) return;
  // A box that died is gone for good: it neither stops the rows nor costs shield again.
  if (cell->isDead || !cell->Touchable()) return;
  isCollid = true;
  if (!Listed(cell)) targets.emplace_back(cell);
  if (RushController* ctrl = Controller()) ctrl->rowCanMove = false;
  StartCollidEffct(transform().Position() + ff::Vector3{0, kBurstHeight, 0});
}

void PlayerController::OnTriggerExit(ff::Collider& other) {
  if (other.tag() != "Block") return;
  BlockCell* cell = CellOf(other);
  if (!cell || cell->type != BlockType::Box) return;
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i].Get() == cell) {
      targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

void PlayerController::DropUntouchable() {
  targets.erase(std::remove_if(targets.begin(), targets.end(),
                               [](const ff::Ref<BlockCell>& t) {
                                 const BlockCell* c = t.Get();
                                 return !c || c->isDead || c->type != BlockType::Box || !c->Touchable();
                               }),
                targets.end());
}

void PlayerController::Update() {
  if (isDead) return;
  const float dt = ff::Time::deltaTime();
  DropUntouchable();
  if (isCollid && !targets.empty()) {
    died_.clear();
    size_t dead = 0;
    for (size_t i = 0; i < targets.size() && !isDead; ++i) {
      const bool died = CollidBox(*targets[i].Get());
      died_.push_back(died ? 1 : 0);
      dead += died ? 1 : 0;
    }
    if (isDead) return;  // the shield ran out in this step: the end of the run has taken over
    if (dead == targets.size()) {
      targets.clear();
    } else if (dead > 0) {
      // Index i as the list stood before this frame's removals.
      size_t kept = 0;
      for (size_t i = 0; i < died_.size(); ++i) {
        if (!died_[i]) {
          targets[kept++] = targets[i];
          continue;
        }
        char line[32] = "remove ";
        auto [end, ec] = std::to_chars(line + 7, line + sizeof line, i);
        ff::Log::Info(std::string_view(line, ec == std::errc{} ? static_cast<size_t>(end - line) : 7));
      }
      targets.resize(kept);
    }
  }
  if (!isCollid && tempffPower >= ffOriPower) {
    tempffPower -= shieldMatReduce * dt;
    SetForceFieldMat(std::max(tempffPower, ffOriPower));
  }
  if (!onMove)
    if (ff::Rigidbody* body = rb.Get(); body && !(body->Velocity() == ff::Vector3{})) {
      body->SetVelocity({0, 0, 0});
      if (ff::Animator* anim = shipAnimator.Get()) {
        anim->SetFloat("speed", 0);
        anim->SetTrigger("stopMove");
      }
    }
  if (ff::ParticleEffect* burst = ps.Get(); burst && burst->IsPlaying()) burst->Stop();
  // Look only: the model banks into a sideways move and levels out when the moves stop.
  if (ff::GameObject* model = shipTranform.Get()) {
    lean_ -= lean_ * std::min(1.f, 8.f * dt);
    model->transform.localRotation = ff::Quaternion::AngleAxis(-lean_ * kLeanDegrees, {0, 1, 0});
  }
}

void PlayerController::LateUpdate() {
  if (isCollid && targets.empty()) EndCollidBox();
}

bool PlayerController::CollidBox(BlockCell& cell) {
  const float dt = ff::Time::deltaTime();
  tempffPower += kGlowGain * dt;
  shieldMatReduce = (tempffPower - ffOriPower) * kGlowFade;
  SetForceFieldMat(tempffPower);
  PlaySound("Block touch");
  if (RushManager* manager = RushManager::Instance()) manager->CameraShake();
  CharacterStats* s = stats.Get();
  const float force = s ? static_cast<float>(s->Force()) : 0.f;
  const bool died = cell.GetDamage(dt * force * dmgSpeed);
  if (died) {
    // The rows go again at once, even while other boxes are still touched.
    if (RushController* ctrl = Controller()) ctrl->rowCanMove = true;
    cell.isDead = true;
  }
  if (s) s->GetDamage(dt * dmgSpeed);
  UpdateUI();
  return died;
}

void PlayerController::CollidEnergy(int32_t strength) {
  PlaySound("get shield");
  if (CharacterStats* s = stats.Get()) s->SetShield(AddShield(s->Shield(), strength));
  UpdateUI();
}

void PlayerController::EndCollidBox() {
  if (RushController* ctrl = Controller()) ctrl->rowCanMove = true;
  StopCollidEffect();
  isCollid = false;
}

void PlayerController::StartCollidEffct(ff::Vector3 pos) {
  ff::ParticleEffect* burst = ps.Get();
  if (!burst) return;
  if (!burst->IsPlaying()) {
    if (!burst->gameObject()->activeSelf()) burst->gameObject()->SetActive(true);
    pos.z -= kBurstDepth;
  }
  burst->transform().SetPosition(pos);
  burst->Play();
}

void PlayerController::StopCollidEffect() {
  if (ff::ParticleEffect* burst = ps.Get()) burst->Stop();
}

void PlayerController::SetForceFieldMat(float power) {
  if (ffMat) ffMat->SetFloat("_FresnelPower", power);
}

void PlayerController::UpdateUI() {
  ff::TextRenderer* tip = shieldTip.Get();
  const CharacterStats* s = stats.Get();
  if (tip && s) WriteInt(tip->text, s->Shield());
}

void PlayerController::PlaySound(const char* name) {
  if (auto* gm = Script::GameManager::Instance())
    gm->PlaySound(name);
  else
    ff::Audio::Play(name);
}

// ---- end of a run ----

void PlayerController::GameOver() {
  if (ff::GameObject* bubble = shieldObj.Get()) bubble->SetActive(false);
  if (ff::TextRenderer* tip = shieldTip.Get()) tip->gameObject()->SetActive(false);
  if (ff::GameObject* model = shipObj.Get()) model->SetActive(false);
  if (auto* trigger = gameObject()->GetComponent<ff::Collider>()) trigger->SetEnabled(false);
  EndCollidBox();
}

void PlayerController::PlayerLose() {
  GameOver();
  PlaySound("Ship Explode");
  const ff::Vector3 at = transform().Position();
  for (auto& effect : overEffect)
    if (ff::ParticleEffect* fx = effect.Get()) {
      fx->transform().SetPosition(at);
      if (!fx->gameObject()->activeSelf()) fx->gameObject()->SetActive(true);
      fx->Play();
    }
  isDead = true;
}

void PlayerController::PlayerWin() {
  GameOver();
  isDead = true;
}

}  // namespace Rush
