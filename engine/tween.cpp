/*
 * Animates objects and plain numbers over time in pooled slots, and shakes an object's local
 * position as feedback. Starting a tween claims an idle slot and returns a handle, through which
 * the setters adjust that slot; the runner's Update then advances the active slots. A handle
 * carries the slot's index and generation, and finishing a tween raises the generation, so old
 * handles do nothing once the slot is reused. An object's start value is read when its tween first
 * advances, after any delay, not when it is created.
 */
#include "platform/tween.h"

#include <cmath>
#include <cstdint>
// Tweeny needs the fixed-width integer types declared before it.
#include <tweeny/tweeny.h>

#include "engine/world_service.h"
#include "platform/log.h"
#include "platform/time.h"

namespace ff {

namespace {

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (dot < 0) {  // the short way round
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa, wb;
  // Close to parallel, sin(th) nears zero and the division loses precision, so plain linear
  // weights are used. The limit corresponds to rotations less than about 3.6 degrees apart.
  if (dot > 0.9995f) {
    wa = 1 - t;
    wb = t;
  } else {
    float th = std::acos(std::min(dot, 1.f));
    float s = std::sin(th);
    wa = std::sin((1 - t) * th) / s;
    wb = std::sin(t * th) / s;
  }
  Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  // Linear weights shorten the quaternion slightly, so it is brought back to unit length.
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (n > 0) q = {q.x / n, q.y / n, q.z / n, q.w / n};
  return q;
}

Vector3 Round(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
}  // namespace

struct TweenRunner::Slot {
  uint32_t gen = 1;
  bool active = false;
  bool started = false;
  bool bound = false;  // has a target object whose death ends the tween
  bool snapping = false;
  bool unscaled = false;
  Kind kind = Kind::Move;
  Ref<GameObject> target;
  // Float tweens use only the x of these two; rotations use the quaternion pair below.
  Vector3 from{}, to{};
  Quaternion qFrom{}, qTo{};
  float duration = 0, elapsed = 0, delay = 0;
  std::function<void()> onComplete;
  std::function<void(float)> set;
  // The easing curve over progress 0..1; one fixed 1000-unit segment, sought by fraction, so
  // the 16-bit duration of a Tweeny point never limits how long a tween may run.
  tweeny::tween<float> curve = tweeny::from(0.f).to(1.f).during(1000);

  // Point 0 opens the curve's only segment, so setting its easing replaces the one for the whole
  // tween.
  void SetEase(Ease e) {
    using E = tweeny::easing;
    switch (e) {
      case Ease::Linear: curve.via(0, E::linear); break;
      case Ease::InQuad: curve.via(0, E::quadraticIn); break;
      case Ease::OutQuad: curve.via(0, E::quadraticOut); break;
      case Ease::InOutQuad: curve.via(0, E::quadraticInOut); break;
      case Ease::OutCubic: curve.via(0, E::cubicOut); break;
      case Ease::InOutCubic: curve.via(0, E::cubicInOut); break;
      case Ease::OutBack: curve.via(0, E::backOut); break;
      case Ease::InOutSine: curve.via(0, E::sinusoidalInOut); break;
    }
  }

  void Capture(GameObject* go) {
    Transform& t = go->transform;
    switch (kind) {
      case Kind::Move: from = t.Position(); break;
      case Kind::MoveLocal: from = t.localPosition; break;
      case Kind::Rotate: qFrom = t.Rotation(); break;
      case Kind::RotateLocal: qFrom = t.localRotation; break;
      case Kind::Scale: from = t.localScale; break;
      // Nothing to read from an object: Tween::Float has already stored the start value.
      case Kind::Float: break;
    }
  }

  // Here e is eased progress, not time, and OutBack takes it past 1 before it settles. A Float
  // from 10 to 20 gives 15 at 0.5 and 21 at 1.1.
  void Apply(float e) {
    GameObject* go = target.Get();
    if (kind == Kind::Float) {
      if (set) set(from.x + (to.x - from.x) * e);
      return;
    }
    if (!go) return;
    Transform& t = go->transform;
    switch (kind) {
      case Kind::Move: {
        Vector3 p = Vector3::Lerp(from, to, e);
        t.SetPosition(snapping ? Round(p) : p);
        break;
      }
      case Kind::MoveLocal: {
        Vector3 p = Vector3::Lerp(from, to, e);
        t.localPosition = snapping ? Round(p) : p;
        break;
      }
      case Kind::Rotate: t.SetRotation(Slerp(qFrom, qTo, e)); break;
      case Kind::RotateLocal: t.localRotation = Slerp(qFrom, qTo, e); break;
      case Kind::Scale: t.localScale = Vector3::Lerp(from, to, e); break;
      case Kind::Float: break;
    }
  }
};

// ---- runner ----

TweenRunner::~TweenRunner() {
  for (Slot* s : slots_) delete s;
}

TweenRunner* TweenRunner::current() { return WorldService<TweenRunner>::Current(); }

TweenRunner* TweenRunner::Ensure() { return WorldService<TweenRunner>::Ensure("TweenRunner"); }

void TweenRunner::Awake() { WorldService<TweenRunner>::Claim(this, "TweenRunner"); }

void TweenRunner::OnDestroy() { WorldService<TweenRunner>::Release(this); }

TweenHandle TweenRunner::Start(Kind kind, GameObject* go, Vector3 to, float seconds) {
  Slot* s = nullptr;
  uint32_t index = 0;
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i]->active) {
      s = slots_[i];
      index = i;
      break;
    }
  if (!s) {
    // Slots are allocated one by one so that the Slot reference held in Step stays valid when a
    // callback starts a tween and slots_ grows.
    s = new Slot();
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(s);
  }
  s->active = true;
  s->started = false;
  s->kind = kind;
  s->target = Ref<GameObject>(go);
  // Remembers that there was a target, so Step can tell a dead object from a Float tween that
  // never had one.
  s->bound = go != nullptr;
  s->snapping = false;
  s->unscaled = false;
  s->to = to;
  if (kind == Kind::Rotate || kind == Kind::RotateLocal) s->qTo = Quaternion::Euler(to);
  // Zero, negative, NaN and infinite lengths all become 0, and the tween then completes on its
  // first advancing step.
  s->duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  s->elapsed = 0;
  s->delay = 0;
  s->onComplete = nullptr;
  s->set = nullptr;
  s->SetEase(Ease::OutQuad);
  return TweenHandle(this, index, s->gen);
}

// The generation check turns away handles from an earlier use of the slot, even while a new tween
// is active in it.
TweenRunner::Slot* TweenRunner::Find(TweenHandle h) {
  if (h.Runner() != this || h.slot_ >= slots_.size()) return nullptr;
  Slot* s = slots_[h.slot_];
  return (s->active && s->gen == h.gen_) ? s : nullptr;
}

// The slot is released and its callback moved out before the callback runs, so the callback may
// start a tween that takes this same slot. When complete is false the callback is dropped without
// being called.
void TweenRunner::Finish(Slot& s, bool complete) {
  s.active = false;
  s.gen += 1;
  std::function<void()> done = std::move(s.onComplete);
  s.onComplete = nullptr;
  s.set = nullptr;
  s.target.Reset();
  if (complete && done) done();
}

void TweenRunner::Step(float scaledDt, float unscaledDt) {
  // Tweens started by callbacks in this pass wait for the next frame.
  size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    Slot& s = *slots_[i];
    if (!s.active) continue;
    if (s.bound && !s.target) {
      // The target died, so the tween ends without its completion callback.
      Finish(s, false);
      continue;
    }
    float dt = s.unscaled ? unscaledDt : scaledDt;
    if (s.delay > 0) {
      s.delay -= dt;
      if (s.delay > 0) continue;
      // Time left over after the delay goes into the tween: a delay of 0.1 with a step of 0.25
      // leaves 0.15 to advance.
      dt = -s.delay;
      s.delay = 0;
    }
    if (!s.started) {
      s.started = true;
      if (GameObject* go = s.target.Get()) s.Capture(go);
    }
    s.elapsed += dt;
    // A zero duration goes straight to the end and avoids the division. Otherwise 0.5 elapsed of 2
    // gives 0.25.
    float p = s.duration <= 0 ? 1.f : std::min(1.f, s.elapsed / s.duration);
    // The second argument keeps Tweeny from running its own step callbacks.
    s.Apply(s.curve.seek(p, true));
    if (p >= 1) Finish(s, true);
  }
}

int TweenRunner::Kill(GameObject* go, bool complete) {
  int n = 0;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& s = *slots_[i];
    // The bound test leaves out Float tweens that were started without an object.
    if (s.active && s.bound && s.target.Get() == go && Kill(TweenHandle(this, i, s.gen), complete)) ++n;
  }
  return n;
}

// With complete set, the tween jumps to its end value and runs its callback; otherwise the target
// stays where it is.
bool TweenRunner::Kill(TweenHandle h, bool complete) {
  Slot* s = Find(h);
  if (!s) return false;
  if (complete) {
    // A tween that never advanced has no start value yet, and the slot may still hold those of an
    // earlier tween.
    if (!s->started)
      if (GameObject* go = s->target.Get()) s->Capture(go);
    s->Apply(1);
  }
  Finish(*s, complete);
  return true;
}

int TweenRunner::ActiveCount() const {
  int n = 0;
  for (const Slot* s : slots_) n += s->active ? 1 : 0;
  return n;
}

// Counts idle slots too. A slot is added only when all others are active and none is removed
// before the destructor, so this is the highest number active at once.
size_t TweenRunner::PoolSize() const { return slots_.size(); }

void TweenRunner::Update() { Step(Time::deltaTime(), Time::unscaledDeltaTime()); }

// ---- handles ----

TweenHandle::TweenHandle(TweenRunner* runner, uint32_t slot, uint32_t gen) : runner_(runner), slot_(slot), gen_(gen) {}

bool TweenHandle::IsActive() const {
  TweenRunner* r = Runner();
  return r && r->Find(*this);
}

void TweenHandle::Kill(bool complete) {
  if (TweenRunner* r = Runner()) r->Kill(*this, complete);
}

// Like the other setters, does nothing on a finished tween, and returns the handle either way so
// that calls can be chained.
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  if (TweenRunner* r = Runner())
    if (auto* s = r->Find(*this)) s->onComplete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::SetEase(Ease e) {
  if (TweenRunner* r = Runner())
    if (auto* s = r->Find(*this)) s->SetEase(e);
  return *this;
}

// Negative and NaN delays become 0. Set on a running tween, the delay holds it in place and it
// then continues from its elapsed time.
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (TweenRunner* r = Runner())
    if (auto* s = r->Find(*this)) s->delay = seconds > 0 ? seconds : 0;
  return *this;
}

TweenHandle& TweenHandle::SetSnapping(bool on) {
  if (TweenRunner* r = Runner())
    if (auto* s = r->Find(*this)) s->snapping = on;
  return *this;
}

// An unscaled tween keeps moving while the time scale is 0.
TweenHandle& TweenHandle::SetUnscaled(bool on) {
  if (TweenRunner* r = Runner())
    if (auto* s = r->Find(*this)) s->unscaled = on;
  return *this;
}

// ---- Tween:: ----

namespace Tween {
namespace {
TweenHandle StartOn(TweenRunner::Kind k, GameObject* go, Vector3 to, float seconds) {
  if (!go) return {};
  TweenRunner* r = WorldService<TweenRunner>::Ensure(go->world(), "TweenRunner");  // the object's world
  return r ? r->Start(k, go, to, seconds) : TweenHandle{};
}
}  // namespace

TweenHandle MoveTo(GameObject* go, Vector3 p, float s) { return StartOn(TweenRunner::Kind::Move, go, p, s); }
TweenHandle MoveLocalTo(GameObject* go, Vector3 p, float s) { return StartOn(TweenRunner::Kind::MoveLocal, go, p, s); }
TweenHandle RotateTo(GameObject* go, Vector3 e, float s) { return StartOn(TweenRunner::Kind::Rotate, go, e, s); }
TweenHandle RotateLocalTo(GameObject* go, Vector3 e, float s) { return StartOn(TweenRunner::Kind::RotateLocal, go, e, s); }
TweenHandle ScaleTo(GameObject* go, Vector3 sc, float s) { return StartOn(TweenRunner::Kind::Scale, go, sc, s); }

// The object is optional and only ties the tween to its lifetime and world; the value itself goes
// to the setter.
TweenHandle Float(float from, float to, float seconds, std::function<void(float)> set, GameObject* go) {
  TweenRunner* r = go ? WorldService<TweenRunner>::Ensure(go->world(), "TweenRunner") : TweenRunner::Ensure();
  if (!r) return {};
  TweenHandle h = r->Start(TweenRunner::Kind::Float, go, {to, 0, 0}, seconds);
  // Start clears the setter and leaves the old start value, so both must be filled in before the
  // first step.
  if (auto* s = r->Find(h)) {
    s->from = {from, 0, 0};
    s->set = std::move(set);
  }
  return h;
}

int Kill(GameObject* go, bool complete) {
  TweenRunner* r = go ? WorldService<TweenRunner>::Of(go->world()) : nullptr;
  return (r && go) ? r->Kill(go, complete) : 0;
}

int ActiveCount() {
  TweenRunner* r = TweenRunner::current();
  return r ? r->ActiveCount() : 0;
}
}  // namespace Tween

// ---- feedback ----

GameObject* FeedbackPlayer::Target() const {
  GameObject* t = target.Get();
  return t ? t : gameObject();
}

void FeedbackPlayer::PlayFeedbacks() {
  GameObject* t = Target();
  // Saved only when idle. Replaying during a shake keeps the original rest position; saving the
  // shaken one would make the object drift with each replay.
  if (!playing_) rest_ = t->transform.localPosition;
  playing_ = true;
  t_ = 0;
}

void FeedbackPlayer::StopFeedbacks() {
  if (!playing_) return;
  playing_ = false;
  Target()->transform.localPosition = rest_;
}

void FeedbackPlayer::LateUpdate() {
  if (!playing_) return;
  t_ += Time::deltaTime();
  // Tested before the division below, so a duration of 0 stops here.
  if (t_ >= duration) {
    StopFeedbacks();
    return;
  }
  float fade = 1 - t_ / duration;
  float ph = 2 * 3.14159265358979f * frequency * t_;
  // The vertical wave has its own rate and phase, so the motion does not follow a straight line.
  // With amplitude 0.2, halfway through, x stays within 0.1 and y within 0.07.
  Vector3 off{std::sin(ph) * amplitude * fade, std::sin(ph * 1.37f + 1.1f) * amplitude * 0.7f * fade, 0};
  // Added to the rest position, not the current one, so offsets do not build up; other changes to
  // the local position during the shake are overwritten.
  Target()->transform.localPosition = rest_ + off;
}

// LateUpdate no longer runs once disabled, so the object would otherwise stay displaced.
void FeedbackPlayer::OnDisable() { StopFeedbacks(); }

}  // namespace ff
