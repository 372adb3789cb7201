/*
 * Plays clips as the states of a small state machine. Each Update takes the first transition whose
 * condition holds and enters its state; failing that, it advances the time, samples the clip's
 * tracks onto the objects they name and fires the events just passed. Transitions hold state
 * indices, so states must be added before the transitions that name them. Events and end callbacks
 * may disable or destroy the animator, so it is checked again after them.
 */
#include "platform/animator.h"

#include <cmath>

#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace ff {

AnimationClip& AnimationClip::Track(AnimProperty p, std::vector<AnimKey> keys, std::string path) {
  tracks.push_back({std::move(path), p, std::move(keys)});
  return *this;
}

AnimationClip& AnimationClip::Event(float time, std::string operation) {
  events.push_back({time, std::move(operation)});
  return *this;
}

namespace {
// Linear between neighbouring keys and held at the end values outside them: keys (0, 10) and (2,
// 20) give 15 at t = 1. Keys must be in ascending time.
float Evaluate(const std::vector<AnimKey>& keys, float t) {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      const AnimKey& a = keys[i - 1];
      const AnimKey& b = keys[i];
      float span = b.time - a.time;
      float f = span > 0 ? (t - a.time) / span : 1.f;
      return a.value + (b.value - a.value) * f;
    }
  return keys.back().value;
}

void ApplyProperty(GameObject& go, AnimProperty p, float v) {
  Transform& t = go.transform;
  switch (p) {
    case AnimProperty::PositionX: t.localPosition.x = v; break;
    case AnimProperty::PositionY: t.localPosition.y = v; break;
    case AnimProperty::PositionZ: t.localPosition.z = v; break;
    case AnimProperty::Scale: t.localScale = {v, v, v}; break;
    case AnimProperty::ScaleX: t.localScale.x = v; break;
    case AnimProperty::ScaleY: t.localScale.y = v; break;
    case AnimProperty::RotationZ: {
      Vector3 e = t.LocalEulerAngles();
      t.SetLocalEulerAngles({e.x, e.y, v});
      break;
    }
    case AnimProperty::Alpha:
      for (const auto& c : go.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c.get())) g->color.a = v;
        else if (auto* r = dynamic_cast<Renderer*>(c.get())) r->color.a = v;
      }
      break;
    case AnimProperty::Active: {
      // Interpolation passes through fractions, so anything above 0.5 counts as on.
      bool on = v > 0.5f;
      if (go.activeSelf() != on) go.SetActive(on);
      break;
    }
  }
}
}  // namespace

void Animator::AddState(ClipPtr clip) {
  if (!clip) {
    Log::Error("animator on \"" + gameObject()->name + "\": a state without a clip is ignored");
    return;
  }
  states_.push_back(std::move(clip));
}

int Animator::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->name == name) return static_cast<int>(i);
  return -1;
}

void Animator::AddTriggerTransition(std::string from, std::string to, std::string trigger) {
  int f = from.empty() ? -1 : StateIndex(from), t = StateIndex(to);
  // A source of -1 means any state, so an unknown non-empty name must be refused or it would
  // become an any-state transition.
  if (t < 0 || (!from.empty() && f < 0)) {
    Log::Error("animator on \"" + gameObject()->name + "\": transition " + from + " -> " + to + " names an unknown state");
    return;
  }
  transitions_.push_back({f, t, Transition::Trigger, std::move(trigger), 0});
}

void Animator::AddFloatTransition(std::string from, std::string to, std::string param, bool greater, float threshold) {
  int f = from.empty() ? -1 : StateIndex(from), t = StateIndex(to);
  if (t < 0 || (!from.empty() && f < 0)) {
    Log::Error("animator on \"" + gameObject()->name + "\": transition " + from + " -> " + to + " names an unknown state");
    return;
  }
  transitions_.push_back({f, t, greater ? Transition::FloatGreater : Transition::FloatLess, std::move(param), threshold});
}

void Animator::AddExitTransition(std::string from, std::string to) {
  int f = StateIndex(from), t = StateIndex(to);
  if (t < 0 || f < 0) {
    Log::Error("animator on \"" + gameObject()->name + "\": transition " + from + " -> " + to + " names an unknown state");
    return;
  }
  transitions_.push_back({f, t, Transition::Exit, {}, 0});
}

void Animator::SetFloat(std::string_view param, float value) {
  for (auto& [k, v] : floats_)
    if (k == param) {
      v = value;
      return;
    }
  floats_.emplace_back(std::string(param), value);
}

float Animator::GetFloat(std::string_view param) const {
  for (auto& [k, v] : floats_)
    if (k == param) return v;
  return 0;
}

// The trigger stays set until a transition consumes it, ResetTrigger clears it or the animator is
// enabled again.
void Animator::SetTrigger(std::string_view trigger) {
  for (auto& [k, v] : triggers_)
    if (k == trigger) {
      v = true;
      return;
    }
  triggers_.emplace_back(std::string(trigger), true);
}

void Animator::ResetTrigger(std::string_view trigger) {
  for (auto& [k, v] : triggers_)
    if (k == trigger) v = false;
}

bool Animator::ConsumeTrigger(const std::string& name) {
  for (auto& [k, v] : triggers_)
    if (k == name && v) {
      v = false;
      return true;
    }
  return false;
}

void Animator::Play(std::string_view state) {
  int i = StateIndex(state);
  if (i < 0) {
    Log::Info("animator on \"" + gameObject()->name + "\" has no state \"" + std::string(state) + "\"");
    return;
  }
  Enter(i);
}

std::string_view Animator::CurrentState() const {
  return current_ >= 0 ? std::string_view(states_[static_cast<size_t>(current_)]->name) : std::string_view{};
}

// Drops triggers set while disabled and restarts at the first state added; float parameters keep
// their values.
void Animator::OnEnable() {
  for (auto& [k, v] : triggers_) v = false;
  if (!states_.empty()) Enter(0);
}

// Entering the current state restarts it. The pose at time 0 is applied before its events, so
// receivers see it.
void Animator::Enter(int state) {
  current_ = state;
  time_ = 0;
  ended_ = false;
  Sample(0);
  // Events at time 0 fire now: they belong to the first frame of the state.
  FireEvents(-1.f, 0.f);
}

void Animator::Sample(float t) {
  if (current_ < 0) return;
  const AnimationClip& clip = *states_[static_cast<size_t>(current_)];
  GameObject* self = gameObject();
  for (const AnimTrack& tr : clip.tracks) {
    GameObject* go = tr.path.empty() ? self : self->Find(tr.path);
    if (go) ApplyProperty(*go, tr.property, Evaluate(tr.keys, t));
  }
  // Runs after the tracks, so it can override what they wrote.
  if (clip.sample) clip.sample(*self, t);
}

// Fires events in (from, to]: a frame from 0.4 to 0.5 fires an event at 0.5, and the next,
// starting from 0.5, does not repeat it.
void Animator::FireEvents(float from, float to) {
  if (current_ < 0) return;
  ClipPtr clip = states_[static_cast<size_t>(current_)];  // an event may replace the states
  Ref<Animator> self(this);
  for (const AnimEvent& e : clip->events) {
    if (!(e.time > from && e.time <= to)) continue;
    GameObject* go = gameObject();
    Ref<GameObject> keep(go);
    bool any = false;
    // By index, with the size read afresh, since a receiver may add or remove components.
    for (size_t i = 0; keep && i < go->components().size(); ++i) {
      Component* c = go->components()[i].get();
      if (c->HasOperation(e.operation)) {
        any = true;
        c->CallOperation(e.operation);
      }
    }
    if (!any && keep)
      Log::Info("animation event \"" + e.operation + "\" of \"" + clip->name + "\" has no receiver on \"" + go->name + "\"");
    if (!self || !IsActiveAndEnabled()) return;
  }
}

void Animator::Update() {
  if (current_ < 0) return;
  // Order of adding is priority. The first that holds ends the update, so the new state starts to
  // advance on the next one.
  for (const Transition& tr : transitions_) {
    if (tr.from >= 0 && tr.from != current_) continue;
    // An any-state float condition can stay true after it is taken and would re-enter its own
    // state every frame. A trigger is used up, so it may restart the current state.
    if (tr.from < 0 && tr.to == current_ && tr.kind != Transition::Trigger) continue;
    bool take = false;
    switch (tr.kind) {
      case Transition::Trigger: take = ConsumeTrigger(tr.param); break;
      case Transition::FloatGreater: take = GetFloat(tr.param) > tr.threshold; break;
      case Transition::FloatLess: take = GetFloat(tr.param) < tr.threshold; break;
      // Set by an earlier Update, so the last pose lasts until the next one. A looping clip with a
      // positive length never sets it.
      case Transition::Exit: take = ended_; break;
    }
    if (take) {
      Enter(tr.to);
      return;
    }
  }
  if (ended_) return;
  const AnimationClip& clip = *states_[static_cast<size_t>(current_)];
  float prev = time_;
  time_ += Time::deltaTime() * speed;
  float len = clip.length > 0 ? clip.length : 0;
  if (clip.loop && len > 0) {
    Ref<Animator> self(this);
    // A long frame can wrap more than once: with length 1, going from 0.9 to 2.2 fires the events
    // in (0.9, 1], then a whole pass, then those up to 0.2.
    while (time_ >= len) {
      FireEvents(prev, len);
      if (!self || !IsActiveAndEnabled()) return;
      time_ -= len;
      // Just below zero, so that events at time 0 fire again on each pass.
      prev = -1e-6f;
    }
    Sample(time_);
    FireEvents(prev, time_);
    return;
  }
  if (time_ < len) {
    Sample(time_);
    FireEvents(prev, time_);
    return;
  }
  time_ = len;
  Sample(len);
  // Set before the events fire, so a receiver that calls Play leaves it cleared for the state it
  // enters.
  ended_ = true;
  Ref<Animator> self(this);
  FireEvents(prev, len);
  // The end callbacks run even when an end event deactivated the object (a pooled label).
  std::string_view name = clip.name;
  for (size_t i = 0; self && i < onClipEnd.size(); ++i)
    if (onClipEnd[i]) onClipEnd[i](name);
}

}  // namespace ff
