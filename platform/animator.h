#pragma once
// Keyframe animations and a small state machine to play them.
//
// A clip animates properties of its object (or of a descendant by path) over its length and
// can call named operations of the object's components at given times (animation events: a
// floating label's clip ends with an event "AnimEnd"). The Animator plays one state at a time;
// it restarts its entry state every time it is enabled, so a pooled effect replays when it is
// activated again. Triggers and float parameters drive the transitions between states.
//
// The Animator advances in its Update by Time::deltaTime() * speed (game time), samples every
// track (a child path is looked up again each frame), then fires the events passed. Main
// thread only, like every component.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene.h"

namespace ff {

enum class AnimProperty : uint8_t {
  PositionX, PositionY, PositionZ,  // local position
  Scale,                            // uniform local scale
  ScaleX, ScaleY,
  RotationZ,                        // local z angle, degrees
  Alpha,                            // alpha of the object's UI graphics and renderers
  Active,                           // > 0.5 = active (for a child path only)
};

struct AnimKey {
  float time;
  float value;
};

struct AnimTrack {
  std::string path;  // "" = the animator's own object, else a child path "A/B" (skipped if missing)
  AnimProperty property = AnimProperty::PositionY;
  std::vector<AnimKey> keys;  // by rising time; linear between keys, held outside
};

struct AnimEvent {
  float time;
  std::string operation;  // called on every component of the animator's object binding it
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
  // Optional extra sampling, called after the tracks with the animator's object and the time
  // in seconds.
  std::function<void(GameObject&, float)> sample;

  /// Appends a track; keys must already be by rising time. Returns *this to chain.
  AnimationClip& Track(AnimProperty p, std::vector<AnimKey> keys, std::string path = {});
  /// Appends an event; an event at time 0 fires when the state is entered.
  AnimationClip& Event(float time, std::string operation);
};
/// Shared and immutable once handed to an Animator: several animators may play one clip.
using ClipPtr = std::shared_ptr<const AnimationClip>;

class Animator : public Component {
 public:
  float speed = 1;

  /// The first state added is the entry state; the state is named by clip->name (the first of
  /// a name wins). A null clip is logged and ignored. The entry state starts at the next
  /// OnEnable or Play: add states inside a recipe (a batch), since outside one an active
  /// object runs OnEnable inside AddComponent, before any state exists.
  void AddState(ClipPtr clip);
  /// Transitions name states already added (else logged and ignored) and are tried in the order
  /// added at the start of each Update; the first that holds is taken, and the new state starts
  /// that frame without advancing.
  /// from "" = from any state; its trigger also restarts the state it is already in (a replayed
  /// pop), whereas float transitions from any state never re-enter theirs.
  void AddTriggerTransition(std::string from, std::string to, std::string trigger);
  /// Taken when the float compares: greater ? value > threshold : value < threshold.
  void AddFloatTransition(std::string from, std::string to, std::string param, bool greater, float threshold);
  /// Taken when the (non-looping) clip of from has ended.
  void AddExitTransition(std::string from, std::string to);

  /// O(parameters); allocates the first time a name is set.
  void SetFloat(std::string_view param, float value);
  /// 0 if never set.
  float GetFloat(std::string_view param) const;
  /// Stays set until a transition consumes it, ResetTrigger, or the next OnEnable.
  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);

  /// Enters state from its start inside this call: samples time 0 and fires its time-0 events.
  /// An unknown name is logged and the current state kept.
  void Play(std::string_view state);
  /// "" before any state was entered; the view is valid while the animator lives.
  std::string_view CurrentState() const;
  float StateTime() const { return time_; }
  bool ClipEnded() const { return ended_; }

  // Called with the state's name when a non-looping clip reaches its end, from Update, after
  // the end's events (also when one of them deactivated the object).
  std::vector<std::function<void(std::string_view)>> onClipEnd;

  void OnEnable() override;
  void Update() override;

 private:
  struct Transition {
    int from;  // -1 = any
    int to;
    enum Kind : uint8_t { Trigger, FloatGreater, FloatLess, Exit } kind;
    std::string param;
    float threshold = 0;
  };
  int StateIndex(std::string_view name) const;
  void Enter(int state);
  void Sample(float t);
  void FireEvents(float from, float to);
  bool ConsumeTrigger(const std::string& name);

  std::vector<ClipPtr> states_;
  std::vector<Transition> transitions_;
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, bool>> triggers_;
  int current_ = -1;
  float time_ = 0;
  bool ended_ = false;
};

}  // namespace ff
