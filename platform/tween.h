#pragma once
// Tweens: move, rotate or scale an object to a target over a duration, in game time.
//
// Tweens live in a pool owned by their object's world's TweenRunner (made on first use); starting
// one reuses a finished slot, so a steady game starts tweens without allocating (a callback that
// captures more than two pointers may still allocate inside std::function). Tweens advance at the
// start of each frame's updates, before the game's components (the runner's Update runs first):
// a tween started in a Start, a FixedUpdate or an earlier hook of the frame takes its first step
// in that frame's Update pass, one started later in the frame (an Update, a timer, LateUpdate)
// in the next frame's; it is complete in the frame in which its time is used up. A tween
// whose object is destroyed ends silently. Several tweens may drive one object; the latest
// write wins. A tween captures its start value at its first step (after any delay), not when
// started. Main thread only.
//
// The feedback player shakes an object (the camera) for a moment and puts it back.
#include <cstdint>
#include <functional>

#include "platform/math.h"
#include "platform/scene.h"

namespace ff {

enum class Ease : uint8_t { Linear, InQuad, OutQuad, InOutQuad, OutCubic, InOutCubic, OutBack, InOutSine };

class TweenRunner;

/// A handle to a running tween of one world's runner; harmless once the tween (or its world) has
/// ended: every call then does nothing. Cheap to copy; O(1) per call.
class TweenHandle {
 public:
  TweenHandle() = default;
  bool IsActive() const;
  /// Ends it now; complete = jump to the end value and run the completion callback, inside
  /// this call.
  void Kill(bool complete = false);
  /// Replaces the completion callback: run from the runner's Update when the tween completes
  /// (or from Kill(true)), never when it is killed plainly or its object dies.
  TweenHandle& OnComplete(std::function<void()> fn);
  /// A tween starts with Ease::OutQuad.
  TweenHandle& SetEase(Ease e);
  /// Seconds before it starts (negative: none), in the tween's own time (scaled unless unscaled).
  TweenHandle& SetDelay(float seconds);
  /// Rounds positions to whole units (moves only).
  TweenHandle& SetSnapping(bool on);
  /// Ignore Time::timeScale (for the delay too).
  TweenHandle& SetUnscaled(bool on);

 private:
  friend class TweenRunner;
  TweenHandle(TweenRunner* runner, uint32_t slot, uint32_t gen);
  TweenRunner* Runner() const { return runner_.Get(); }
  Ref<TweenRunner> runner_;  // the runner it was started on, not the current world's
  uint32_t slot_ = 0, gen_ = 0;
};

/// Starting calls run on the runner of go's world (made there on first use, on a persistent
/// object); a null go gives an empty handle. seconds <= 0 (or not finite) jumps to the end at
/// the first step.
namespace Tween {
TweenHandle MoveTo(GameObject* go, Vector3 worldPosition, float seconds);
TweenHandle MoveLocalTo(GameObject* go, Vector3 localPosition, float seconds);
/// To world euler angles (degrees), the short way round.
TweenHandle RotateTo(GameObject* go, Vector3 eulerDegrees, float seconds);
TweenHandle RotateLocalTo(GameObject* go, Vector3 eulerDegrees, float seconds);
TweenHandle ScaleTo(GameObject* go, Vector3 localScale, float seconds);
/// A float from a to b, handed to set every step (bound to go's lifetime when go is given).
/// Without go it runs on the current world's runner; outside any world, an empty handle.
TweenHandle Float(float from, float to, float seconds, std::function<void(float)> set, GameObject* go = nullptr);
/// Ends every tween bound to go (Float ones given go too); returns how many. O(pool).
int Kill(GameObject* go, bool complete = false);
/// Running tweens of the current world (0 outside any). O(pool).
int ActiveCount();
}  // namespace Tween

class TweenRunner : public Component {
 public:
  static constexpr int kOrder = -1900;
  /// The current world's runner, or nullptr.
  static TweenRunner* current();
  /// The current world's runner, made on a persistent object when missing; null only outside
  /// any world.
  static TweenRunner* Ensure();

  int ExecutionOrder() const override { return kOrder; }
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // Implementation, used by Tween:: and TweenHandle.
  enum class Kind : uint8_t { Move, MoveLocal, Rotate, RotateLocal, Scale, Float };
  using Component::Start;  // the lifecycle hook stays visible next to this overload
  TweenHandle Start(Kind kind, GameObject* go, Vector3 to, float seconds);
  struct Slot;
  Slot* Find(TweenHandle h);
  void Step(float scaledDt, float unscaledDt);
  int Kill(GameObject* go, bool complete);
  bool Kill(TweenHandle h, bool complete);
  int ActiveCount() const;
  size_t PoolSize() const;
  ~TweenRunner() override;

 private:
  void Finish(Slot& s, bool complete);
  std::vector<Slot*> slots_;
};

/// Shakes target (default: its own object) about its local position, fading out over duration,
/// in game time from its LateUpdate.
class FeedbackPlayer : public Component {
 public:
  Ref<GameObject> target;
  float duration = 0.25f;
  float amplitude = 0.4f;   // local units
  float frequency = 28;     // shakes per second

  /// (Re)starts the shake; keeps the rest position of a shake in progress.
  void PlayFeedbacks();
  /// Puts the target back at once (also on OnDisable); nothing if not playing.
  void StopFeedbacks();
  bool IsPlaying() const { return playing_; }

  void LateUpdate() override;
  void OnDisable() override;

 private:
  GameObject* Target() const;
  Vector3 rest_{};
  float t_ = 0;
  bool playing_ = false;
};

}  // namespace ff
