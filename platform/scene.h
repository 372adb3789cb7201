#pragma once
// Scene objects, components and their lifecycle.
//
// Lifecycle of a component, in order:
//   Awake       once, when the component is added to an object that is active in its hierarchy
//               (or, if not, when the object first becomes active). Objects built together
//               (a template clone, a scene build) get Awake only after the whole tree exists.
//   OnEnable    right after Awake, and whenever it becomes enabled and active again.
//   Start       once, at the start of the first frame that begins after its creation, before
//               any physics step or Update of that frame. An object created during a frame
//               gets its Start on the next frame. Deferred while the component is disabled.
//   FixedUpdate every physics step.
//   Update      every frame.
//   LateUpdate  every frame, after every component's Update.
//   OnTriggerEnter / OnTriggerExit   from the physics step, after that step's FixedUpdates.
//   OnApplicationPause at every pause (true: the window lost focus or was minimised, the app went
//               to the background) and resume (false), between two frames.
//   OnApplicationQuit  at an orderly quit, before the scene is torn down.
//   OnDisable   when disabled, deactivated, or before being destroyed.
//   OnDestroy   once, when destroyed.
//
// One frame (World::Frame):
//   1. Integration point: components created since the last frame join the update lists,
//      components destroyed at once leave them. Nothing created or destroyed inside a hook
//      changes the lists being iterated before this point of the next frame.
//   2. Time advances (delta clamped to maximumDeltaTime, times timeScale), then the frame hooks
//      run (the local clock advances there).
//   3. Start for every component that has not started.
//   4. Physics: as many fixed steps as accumulated time requires (possibly none). Each step:
//      FixedUpdate of all, then the physics world step and its trigger enter/exit calls.
//   5. Update of all.
//   6. Timers: delayed Invoke calls and routines whose wait is over, in due order; then the
//      callables other threads posted to the main thread (platform/main_thread.h).
//   7. LateUpdate of all.
//   8. End of frame: objects destroyed "at the end of the frame" (and delayed destroys that
//      fell due) get OnDisable and OnDestroy, children first, and are freed.
//
// Within each pass, components run by ExecutionOrder() (lower first), then by creation order.
// The game's cross-object orders are declared through ExecutionOrder (see platform/order.h).
//
// Scene loads: a load steps at the integration point; when it activates, the roots not marked
// DontDestroyOnLoad are destroyed at once and the new scene is built as one batch there, so its
// components get Start in that same frame.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace ff {

class GameObject;
class Component;
class World;
class Collider;

// Identity of a live engine object: slot and generation in the object registry.
struct ObjectId {
  uint32_t slot = 0;
  uint32_t gen = 0;  // 0 never names a live object
  bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ObjectId Id() const { return id_; }
  // True until the object has been destroyed (OnDestroy has run).
  static bool IsAlive(ObjectId id);

 private:
  friend class World;
  ObjectId id_;
};

// A liveness-checked reference: reads as "no object" once its target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), id_(p ? p->Id() : ObjectId{}) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.Get()) {}
  T* Get() const { return (ptr_ && Object::IsAlive(id_)) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { ptr_ = nullptr; id_ = {}; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

// Position, rotation and scale of a scene object, local to its parent.
class Transform {
 public:
  Vector3 localPosition{};
  Quaternion localRotation{};
  Vector3 localScale{1, 1, 1};

  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Quaternion Rotation() const;
  void SetRotation(Quaternion world);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  Vector3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { localRotation = Quaternion::Euler(deg); }
  Vector3 LossyScale() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  void Translate(Vector3 delta) { localPosition += delta; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
};

// A routine: a coroutine owned by a component, resumed by the frame loop.
//   ff::Routine Lose() { co_await ff::WaitForSeconds(0.7f); ... }
//   StartRoutine(Lose());
class Routine {
 public:
  struct promise_type {
    double wakeTime = 0;  // game time at which to resume
    bool waitFrame = false;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;
  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();
  Handle Release() { auto h = h_; h_ = {}; return h; }

 private:
  Handle h_{};
};

// co_await WaitForSeconds(s): resume after s seconds of game (scaled) time.
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// co_await NextFrame(): resume in the timer pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsActiveAndEnabled() const;

  // Lower runs first in every pass; ties keep creation order.
  virtual int ExecutionOrder() const { return 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  // Routines stop when the component is destroyed or its object is deactivated.
  void StartRoutine(Routine r);
  void StopAllRoutines();

  // Named operations: what editor bindings (buttons, animation ends) and Invoke call.
  void BindOperation(std::string name, std::function<void()> fn);
  bool CallOperation(std::string_view name);  // false (and a log line) if unknown
  bool HasOperation(std::string_view name) const;
  // Calls the named operation after delay seconds of game time (if still alive then).
  void Invoke(std::string_view name, float delay);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  uint64_t seq_ = 0;  // creation order
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
  std::vector<std::pair<std::string, std::function<void()>>> ops_;
};

class GameObject : public Object {
 public:
  std::string name;
  std::string tag;
  Transform transform;

  ~GameObject() override;

  World& world() const { return *world_; }
  bool activeSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool on);

  GameObject* parent() const { return parent_; }
  // Keeps the world position unless worldPositionStays is false.
  void SetParent(GameObject* p, bool worldPositionStays = true);
  size_t ChildCount() const { return children_.size(); }
  GameObject* GetChild(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Direct child by name, or a path "A/B/C" of direct children.
  GameObject* Find(std::string_view nameOrPath) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int i);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  // This object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  // This object, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    for (auto* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool destroyPending() const { return destroyPending_; }

 private:
  friend class World;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c);
  World* world_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool persistent_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
};

// A recipe that builds a fresh object tree; cloned as often as needed.
class Template {
 public:
  using Recipe = std::function<void(GameObject& root)>;
  Template() = default;
  Template(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}
  explicit operator bool() const { return static_cast<bool>(recipe_); }
  const std::string& name() const { return name_; }
  // Builds the tree under parent (or at the root), places it, then wakes its components.
  GameObject* Clone(Vector3 position = {}, Quaternion rotation = {}, GameObject* parent = nullptr) const;
  GameObject* CloneUnder(GameObject* parent) const;  // keeps the recipe's local placement

 private:
  std::string name_;
  Recipe recipe_;
};

// Progress of a background scene load.
class SceneLoad {
 public:
  // 0..0.9 while loading; 0.9 means loaded and waiting for activation; 1 when done.
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
  std::string sceneName;
};

struct TimeState {
  double time = 0;             // game time, scaled
  double unscaledTime = 0;
  float deltaTime = 0;         // this frame, scaled
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  float timeScale = 1;
  double fixedTime = 0;
  bool inFixedStep = false;
  uint64_t frameCount = 0;
};

// The live scene and its frame loop. One is current at a time; tests build their own.
class World {
  friend class GameObject;

 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  static World* Current();

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

  // Destroy at the end of this frame (delay 0), after delay seconds, or at once.
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* go);
  void DontDestroyOnLoad(GameObject* go);

  // Several objects built as one: Awake/OnEnable wait until the outermost batch ends.
  void BeginBatch();
  void EndBatch();

  void Frame(float rawDeltaSeconds);
  // Orderly quit: OnApplicationQuit of every live component.
  void Quit();
  // The host paused (true) or resumed (false) the game: OnApplicationPause of every live
  // component. Call it between frames.
  void ApplicationPause(bool paused);
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // Scenes are recipes registered by name.
  void RegisterScene(std::string name, std::function<void(World&)> build, int loadFrames = 3);
  void LoadScene(std::string_view name);
  // Loads over several frames; activation waits for allowSceneActivation.
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }

  const std::vector<GameObject*>& roots() const { return roots_; }
  // First active object with this name, or a path "A/B/C" where each is a descendant of the one before.
  GameObject* FindObject(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindComponent() const {
    for (auto* r : roots_)
      if (auto* t = r->GetComponentInChildren<T>(false)) return t;
    return nullptr;
  }

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  // Called once per physics step after FixedUpdate (the physics world plugs in here).
  void SetPhysicsStep(std::function<void(float)> step) { physicsStep_ = std::move(step); }
  // Called every frame right after time advances (the clock, tweens, input plug in here).
  void AddFrameHook(std::function<void(float)> hook) { frameHooks_.push_back(std::move(hook)); }

  // Runs when the world is torn down, after its objects are destroyed (engine services).
  void OnTeardown(std::function<void()> fn) { teardown_.push_back(std::move(fn)); }
  // Per-world engine service slots (physics); owned by whoever registers a teardown.
  void* service(int slot) const { return slot >= 0 && slot < 4 ? services_[slot] : nullptr; }
  void SetService(int slot, void* p) { if (slot >= 0 && slot < 4) services_[slot] = p; }

  size_t liveComponentCount() const;
  size_t liveObjectCount() const;

  // Internal, used by components and routines.
  void ScheduleRoutine(Routine::Handle h, Component* owner);
  void StopRoutines(Component* c);
  void ScheduleInvoke(Component* c, std::string_view name, double due);
  void CancelInvokes(Component* c);
  bool HasInvoke(const Component* c, std::string_view name) const;
  void OnAttached(Component* c);
  void OnActivationChanged(GameObject* go, bool active);
  void OnEnabledChanged(Component* c);
  Routine::Handle currentRoutine = {};

 private:
  struct RoutineSlot {
    Routine::Handle h;
    Ref<Component> owner;
    uint64_t seq = 0;
    uint64_t frame = 0;  // frame in which it last suspended
    bool cancelled = false;
  };
  struct InvokeSlot {
    Ref<Component> owner;
    size_t op = 0;  // index into the owner's operations
    double due = 0;
    uint64_t seq = 0;
    bool done = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> go;
    double due;
  };
  struct SceneDef {
    std::string name;
    std::function<void(World&)> build;
    int loadFrames;
  };

  void Integrate();
  void RunStarts();
  void RunTimers();
  void EndOfFrame();
  void Wake(Component* c);
  void WakeTree(GameObject* go);
  void DisableTree(GameObject* go);
  void EnableTree(GameObject* go);
  void DestroyNow(GameObject* go, bool unlink = true);
  void FreeObject(GameObject* go);
  void ActivateScene(const SceneDef& def);
  void StepSceneLoads();

  std::vector<GameObject*> roots_;  // roots own their trees (raw new/delete, freed via graveyard)
  std::vector<GameObject*> graveObjects_;                   // destroyed, freed at integration
  std::vector<std::unique_ptr<Component>> graveComponents_;
  std::vector<Component*> componentDestroyQueue_;
  std::vector<GameObject*> scratchObjects_;
  std::vector<Component*> scratchComponents_;
  struct Due { double t; uint64_t seq; int kind; size_t index; };
  std::vector<Due> dueScratch_;
  bool inFrame_ = false;
  std::vector<Component*> live_;                      // sorted by (order, seq); null = removed
  std::vector<Component*> pending_;                   // joined at the integration point
  std::vector<Component*> batchWake_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<RoutineSlot> routines_;
  std::vector<InvokeSlot> invokes_;
  std::vector<std::function<void(float)>> frameHooks_;
  std::vector<std::function<void()>> teardown_;
  void* services_[4] = {};
  std::function<void(float)> physicsStep_;
  std::vector<SceneDef> scenes_;
  std::vector<std::pair<std::shared_ptr<SceneLoad>, int>> loads_;
  std::string activeScene_;
  TimeState time_;
  double accumulator_ = 0;
  uint64_t nextSeq_ = 1;
  uint64_t invokeSeq_ = 1;
  int batchDepth_ = 0;
  bool liveDirty_ = false;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
  World* previous_ = nullptr;
};

// Shorthands on the current world, as game code uses them.
GameObject* Instantiate(const Template& t, Vector3 position = {}, Quaternion rotation = {},
                        GameObject* parent = nullptr);
void Destroy(GameObject* go, float delay = 0);
void DestroyImmediate(GameObject* go);
void DontDestroyOnLoad(GameObject* go);

}  // namespace ff
