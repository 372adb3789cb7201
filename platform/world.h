#pragma once
// The world: the live scene tree, its frame loop, destroys, timers, scene loads and finds.
// The frame order is written at the top of platform/scene.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/service_table.h"
#include "platform/template.h"

namespace ff {

/// Progress of a background scene load; shared between the world and whoever asked for it.
class SceneLoad {
 public:
  /// 0..0.9 while loading; 0.9 means loaded and waiting for activation; 1 when done.
  float progress = 0;
  /// Set false to hold the load at 0.9; true again lets it activate at the next frame.
  bool allowSceneActivation = true;
  bool isDone = false;
  std::string sceneName;
};

/// Clocks of one world. Written by the frame loop; game code reads them (platform/time.h).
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

/// The live scene and its frame loop. Several may be alive at once (tests, a world built inside
/// another); each has its own engine services. A world is made, run and destroyed on one thread.
/// Everything here runs on the main thread (other threads post through platform/main_thread.h).
class World {
  friend class Component;
  friend class GameObject;

 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  /// This thread's current world, or null; always a live world. The latest claim still in force
  /// wins: a world's creation (while it lives), or a Frame, Quit or teardown (while it runs).
  static World* Current();

  /// A new, active object at the root or under parent (a destroyed parent means the root).
  /// The world owns it. Its components wake as they are added (or with the open batch).
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

  /// Destroy at the end of this frame (delay 0) or after delay seconds of game time. Safe
  /// inside any hook, the physics step included; destroying twice is harmless.
  void Destroy(GameObject* go, float delay = 0);
  /// Destroys one component at the end of this frame; its object and siblings stay.
  void Destroy(Component* c);
  /// Destroys now: OnDisable and OnDestroy run inside this call, children first; Refs read
  /// empty at once, the memory is freed at the next frame's integration point.
  void DestroyImmediate(GameObject* go);
  /// Keeps go's whole tree (from its root) across scene loads.
  void DontDestroyOnLoad(GameObject* go);

  /// Several objects built as one: Awake/OnEnable wait until the outermost batch ends. Pairs
  /// nest; every BeginBatch needs its EndBatch.
  void BeginBatch();
  void EndBatch();

  /// Runs one frame (see platform/scene.h); a negative delta counts as 0, one above
  /// maximumDeltaTime as that. Not re-entrant: never call it from a hook.
  void Frame(float rawDeltaSeconds);
  /// Orderly quit: OnApplicationQuit of every woken, live component (inactive ones too), then
  /// quitRequested() reads true. Tearing the world down is the caller's (the destructor).
  void Quit();
  /// The host paused (true) or resumed (false) the game: OnApplicationPause of every woken, live
  /// component in pass order. Call it between frames, on the main thread.
  void ApplicationPause(bool paused);
  bool quitRequested() const { return quitRequested_; }
  /// Only raises the flag: the host sees it after the frame and quits (calling Quit).
  void RequestQuit() { quitRequested_ = true; }

  /// Scenes are recipes registered by name; registering a name again replaces its recipe.
  /// loadFrames: frames LoadSceneAsync takes before activation (below 1: 1).
  void RegisterScene(std::string name, std::function<void(World&)> build, int loadFrames = 3);
  /// Outside a frame the scene is built at once; inside one, at the next frame's integration
  /// point. An unknown name is logged and ignored.
  void LoadScene(std::string_view name);
  /// Loads over several frames; activation waits for allowSceneActivation. Never null; for an
  /// unknown name it is logged and the load never completes.
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  const std::string& activeScene() const { return activeScene_; }

  /// Changes as objects are created, reparented and destroyed: iterate by index in a hook.
  const std::vector<GameObject*>& roots() const { return roots_; }
  /// First active object with this name, or a path "A/B/C" where each is a descendant of the
  /// one before. Walks the tree: O(objects), keep the result rather than find every frame.
  GameObject* FindObject(std::string_view nameOrPath) const;
  /// First active object with this tag, depth first. O(objects), and allocates a walk stack.
  GameObject* FindWithTag(std::string_view tag) const;
  /// First enabled-or-not T on an active object, depth first. O(components).
  template <class T>
  T* FindComponent() const {
    for (auto* r : roots_)
      if (auto* t = r->GetComponentInChildren<T>(false)) return t;
    return nullptr;
  }

  /// Valid as long as the world; platform/time.h reads the current world's.
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }

  /// Called once per physics step after FixedUpdate (the physics world plugs in here); one step
  /// function per world, a new one replaces it.
  void SetPhysicsStep(std::function<void(float)> step) { physicsStep_ = std::move(step); }
  /// Called every frame right after time advances, with the scaled delta, in the order added
  /// (the clock plugs in here). No way to remove one: add them at set-up.
  void AddFrameHook(std::function<void(float)> hook) { frameHooks_.push_back(std::move(hook)); }

  /// Runs when the world is torn down, after its objects are destroyed and before its services
  /// are (engine services), in the order added.
  void OnTeardown(std::function<void()> fn) { teardown_.push_back(std::move(fn)); }
  /// This world's engine service of type T (platform/service_table.h), made on first use and
  /// destroyed with the world after its objects, newest first. The world owns it.
  template <class T>
  T& Service() { return services_.Get<T>(); }
  /// The service if this world has one; never creates.
  template <class T>
  T* FindService() const { return services_.Find<T>(); }

  // One entry of this thread's current-world order (engine/scene.cpp).
  struct CurrentClaim {
    World* world = nullptr;  // null once withdrawn
    CurrentClaim* below = nullptr;
    CurrentClaim* above = nullptr;
  };

  /// Components and objects alive now (those destroyed at once no longer count). O(n); the
  /// object count allocates a walk stack.
  size_t liveComponentCount() const;
  size_t liveObjectCount() const;

 private:
  // What components and objects report to their world (Component and GameObject are friends).
  void ScheduleRoutine(Routine::Handle h, Component* owner);
  void StopRoutines(Component* c);
  void ScheduleInvoke(Component* c, std::string_view name, double due);
  void CancelInvokes(Component* c);
  bool HasInvoke(const Component* c, std::string_view name) const;
  void OnAttached(Component* c);
  void OnActivationChanged(GameObject* go, bool active);
  void OnEnabledChanged(Component* c);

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
  static bool MayWake(const GameObject* go);
  void AskStartsHidden(Component* c);
  void Wake(Component* c);
  void WakeTree(GameObject* go);
  void DisableTree(GameObject* go);
  void EnableTree(GameObject* go);
  void DestroyNow(GameObject* go, bool unlink = true);
  // The destroy sequence of one component of go (only) or of all of them: each stops its
  // routines and delayed calls and gets OnDisable, then each is marked destroyed and gets
  // OnDestroy; an object's components are all disabled before the first OnDestroy.
  void DestroyComponents(GameObject* go, Component* only);
  // The order of every pass: ExecutionOrder, then creation.
  static bool RunsBefore(const Component* a, const Component* b);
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
  Routine::Handle currentRoutine_ = {};  // the routine being resumed, if any
  std::vector<Component*> live_;                      // sorted by (order, seq); null = removed
  std::vector<Component*> pending_;                   // joined at the integration point
  std::vector<Component*> batchWake_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<RoutineSlot> routines_;
  std::vector<InvokeSlot> invokes_;
  std::vector<std::function<void(float)>> frameHooks_;
  std::vector<std::function<void()>> teardown_;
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
  CurrentClaim created_;  // in force while this world lives
  ServiceTable services_;
};

/// Shorthands as game code uses them: Instantiate clones into the current world, the others act
/// on the object's own world (a null object is ignored).
GameObject* Instantiate(const Template& t, Vector3 position = {}, Quaternion rotation = {},
                        GameObject* parent = nullptr);
void Destroy(GameObject* go, float delay = 0);
void DestroyImmediate(GameObject* go);
void DontDestroyOnLoad(GameObject* go);

}  // namespace ff
