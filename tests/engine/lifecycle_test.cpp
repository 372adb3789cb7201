/*
 * Drives a World through frames of chosen length and checks exactly which component hooks run, and
 * in what order. Recording components append "name.Hook" strings to one shared log, and Take()
 * hands that log over and empties it, so an expectation covers just what happened since the log
 * was last emptied. Hooks run either at once, inside calls such as AddComponent and SetActive, or
 * later, inside Frame. Most set-up calls are therefore followed by a discarded Take(). Other tests
 * read counters, clocks or object lookups instead of the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <thread>

#include "core/singleton.h"
#include "platform/main_thread.h"
#include "platform/scene.h"
#include "platform/time.h"

using namespace ff;

namespace {

// Global so that components, routines and posted callbacks can all write to it. It has no lock, so
// entries must be pushed on the thread that runs the frames.
std::vector<std::string> g_log;

// Records every hook as "name.Hook".
class Rec : public Component {
 public:
  explicit Rec(std::string n, int order = 0) : n_(std::move(n)), order_(order) {}
  // Lower values run first. In the tests below, components with equal values run in the order they
  // were created.
  int ExecutionOrder() const override { return order_; }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("Fixed"); }
  // The entry is logged before the callback runs, so whatever the callback triggers appears after
  // "name.Update" in the log.
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Note("Late"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void OnDestroy() override { Note("OnDestroy"); }
  // Optional action run on every Update, which lets a test create or destroy things in the middle
  // of a pass. The lambdas capture test locals by reference, so no frame may run once those locals
  // are gone.
  std::function<void()> onUpdate;

 private:
  void Note(const char* hook) { g_log.push_back(n_ + "." + hook); }
  std::string n_;
  int order_;
};

// Start launches the routine, which runs as far as its first wait within that frame. So began
// holds the game time of the frame that ran Start.
class Waiter : public Component {
 public:
  void Start() override { StartRoutine(Run()); }
  Routine Run() {
    began = Time::time();
    co_await WaitForSeconds(0.7f);
    resumed = Time::time();
  }
  // Game time starts at 0 and does not go negative here, so -1 means "not reached yet". Tests
  // check resumed < 0 for a wait that never ended.
  double began = -1, resumed = -1;
};

// Empties the log as well as returning it, so calling it twice in a row gives an empty second
// result. Tests call it without using the result to drop set-up entries.
std::vector<std::string> Take() {
  auto v = g_log;
  g_log.clear();
  return v;
}

// What components and objects report to their world stays out of the game's reach: calling
// it from game code would break the wake and timer bookkeeping. Checked at compile time.
template <class W>
concept ReachesWorldInternals = requires(W& w, Component* c, GameObject* g, Routine::Handle h) {
  // W has to be a template parameter: an inaccessible member then makes the requirement false,
  // where with a concrete type it would be a compile error.
  w.ScheduleRoutine(h, c);
} || requires(W& w, Component* c) { w.StopRoutines(c); } ||
    requires(W& w, Component* c) { w.ScheduleInvoke(c, "op", 1.0); } ||
    requires(W& w, Component* c) { w.CancelInvokes(c); } ||
    requires(const W& w, const Component* c) { w.HasInvoke(c, "op"); } ||
    requires(W& w, Component* c) { w.OnAttached(c); } ||
    requires(W& w, GameObject* g) { w.OnActivationChanged(g, true); } ||
    requires(W& w, Component* c) { w.OnEnabledChanged(c); } ||
    requires(W& w) { w.currentRoutine; } || requires(W& w) { w.currentRoutine_; };
// The concept is true as soon as one of the expressions compiles from here, so the negation
// demands that none does. An expression also stops compiling when a member is renamed or its
// parameters change, so the list has to follow World.
static_assert(!ReachesWorldInternals<World>);

// Each test gets a fresh fixture and so a fresh world, but the log is global and outlives them.
// Without the clear, entries left by one test would show up in the next.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  World world;
};

TEST_F(LifecycleTest, HooksRunInDocumentedOrderWithinAndAcrossFrames) {
  world.time().fixedDeltaTime = 0.02f;
  auto* go = world.CreateObject("a");
  go->AddComponent<Rec>("a");
  // Both hooks have run by the time AddComponent returns, before any frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

  // A 0.02 s frame fills exactly one 0.02 s physics step. The next frame adds 0.01 s, which is
  // less than a step, so it has no Fixed entry.
  world.Frame(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Fixed", "a.Update", "a.Late"}));
  world.Frame(0.01f);  // not enough for a physics step
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.Late"}));

  world.Quit();
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Quit"}));
}

TEST_F(LifecycleTest, ExecutionOrderBeatsCreationOrderInEveryPass) {
  // Created in the reverse of the expected order, so creation order alone would fail every pass.
  world.CreateObject("late")->AddComponent<Rec>("late", 10);
  world.CreateObject("early")->AddComponent<Rec>("early", -10);
  // Drops the Awake and OnEnable entries. They ran inside each AddComponent, so they follow
  // creation order and are not what this test is about.
  Take();
  world.Frame(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"early.Start", "late.Start", "early.Fixed", "late.Fixed",
                                              "early.Update", "late.Update", "early.Late", "late.Late"}));
}

TEST_F(LifecycleTest, BatchWakesWholeTreeInOrderAfterItIsBuilt) {
  // The builder adds r before c, yet c (-5) wakes before r (5): waking waits until the builder
  // returns and then goes by execution order. Each component gets Awake and OnEnable together
  // before the next one wakes.
  Template t("root", [](GameObject& root) {
    root.AddComponent<Rec>("r", 5);
    auto* child = root.world().CreateObject("child", &root);
    child->AddComponent<Rec>("c", -5);
  });
  GameObject* clone = t.Clone({1, 2, 3});
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "c.OnEnable", "r.Awake", "r.OnEnable"}));
  EXPECT_EQ(clone->transform.Position(), Vector3(1, 2, 3));
  EXPECT_NE(clone->GetComponentInChildren<Rec>(), nullptr);
  GameObject* second = t.Clone();
  EXPECT_NE(second, clone);
  // Each Clone runs the builder again and adds one root. The children sit under their clones and
  // are not counted.
  EXPECT_EQ(world.roots().size(), 2u);
}

// A scene build or clone may switch on an object that already lived (a kept manager's view):
// its components are enabled again when the batch ends, like those built in it.
TEST_F(LifecycleTest, ObjectReactivatedInsideABatchIsEnabledAgain) {
  auto* kept = world.CreateObject("kept");
  kept->AddComponent<Rec>("k");
  // Switched off before its first frame, so k has had Awake but not Start. That is why only
  // OnEnable follows in the batch, while k.Start still comes in the next frame.
  kept->SetActive(false);
  Take();
  Template t("clone", [kept](GameObject& root) {
    root.AddComponent<Rec>("c");
    kept->SetActive(true);
  });
  t.Clone();
  EXPECT_EQ(Take(), (std::vector<std::string>{"k.OnEnable", "c.Awake", "c.OnEnable"}));
  world.Frame(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"k.Start", "c.Start", "k.Update", "c.Update", "k.Late", "c.Late"}));
}

TEST_F(LifecycleTest, EnablingInsideABatchStillWaitsForTheWholeTree) {
  Template t("root", [](GameObject& root) {
    auto* first = root.AddComponent<Rec>("first");
    // Switching off and on again must neither wake the component early nor leave extra entries. It
    // still wakes once, after "second", whose order -1 puts it ahead.
    first->SetEnabled(false);
    first->SetEnabled(true);
    root.AddComponent<Rec>("second", -1);
  });
  t.Clone();
  EXPECT_EQ(Take(), (std::vector<std::string>{"second.Awake", "second.OnEnable", "first.Awake", "first.OnEnable"}));
}

// Asks for its object to start hidden, as a view authored hidden does.
class Hider : public Rec {
 public:
  using Rec::Rec;
  bool StartsHidden() const override { return true; }
};

// A tree authored hidden wakes with its batch (Awake, so it can register) but is not enabled:
// no OnEnable, no Start, whatever the execution orders below the object that hides; activating
// it enables it, deactivating disables it.
TEST_F(LifecycleTest, BatchWakesAHiddenTreeWithoutEnablingIt) {
  world.time().fixedDeltaTime = 10.f;  // no physics steps here
  Template t("hud", [](GameObject& root) {
    root.AddComponent<Hider>("h");
    // Order -100 makes c wake before h, the component that asks for hiding. The child must stay
    // without OnEnable even though its turn comes first.
    root.world().CreateObject("child", &root)->AddComponent<Rec>("c", -100);  // wakes first
  });
  GameObject* hud = t.Clone();
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.Awake", "h.Awake"}));
  // Hiding shows as two separate flags: the object is inactive, and it is marked to wake anyway.
  // An ordinary inactive object lacks the second and stays asleep.
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_TRUE(hud->wakeWhileInactive());
  for (int i = 0; i < 3; ++i) world.Frame(0.01f);
  EXPECT_TRUE(Take().empty()) << "no Start, no update while hidden";

  hud->SetActive(true);
  // Activation goes down the tree, parent before child, so h comes first here despite c's order of
  // -100. The frame passes below sort by execution order and put c first.
  EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnEnable", "c.OnEnable"}));
  world.Frame(0.01f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.Start", "h.Start", "c.Update", "h.Update", "c.Late", "h.Late"}));
  hud->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnDisable", "c.OnDisable"}));
  hud->SetActive(true);
  world.Frame(0.01f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnEnable", "c.OnEnable", "c.Update", "h.Update", "c.Late", "h.Late"}))
      << "Start ran once";
}

// Only the hidden object wakes while inactive: an object inactive the ordinary way, below it
// or above it, keeps its subtree asleep until it is activated.
TEST_F(LifecycleTest, PlainInactiveObjectsAboveOrBelowAHiddenOneStillWait) {
  GameObject* hud = nullptr;
  GameObject* deep = nullptr;
  Template below("hud", [&](GameObject& root) {
    hud = &root;
    root.AddComponent<Hider>("h");
    deep = root.world().CreateObject("deep", &root);
    deep->AddComponent<Rec>("d");
    // Switched off in the ordinary way inside the builder, so d gets no Awake, although the object
    // above it wakes while hidden.
    deep->SetActive(false);
  });
  below.Clone();
  EXPECT_EQ(Take(), (std::vector<std::string>{"h.Awake"}));
  // Activating hud does not reach d, because deep is still switched off itself. Its first Awake
  // waits for its own activation.
  hud->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"h.OnEnable"}));
  deep->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"d.Awake", "d.OnEnable"}));

  GameObject* menu = world.CreateObject("menu");
  menu->SetActive(false);
  Template above("panel", [](GameObject& root) {
    root.AddComponent<Hider>("p");
    root.world().CreateObject("inner", &root)->AddComponent<Rec>("i");
  });
  // An ordinary inactive parent outranks the hidden mark, so even the component that asks for
  // hiding stays asleep. Activating menu then wakes the panel's tree without enabling it, since
  // the panel itself is still inactive.
  GameObject* panel = above.CloneUnder(menu);
  EXPECT_TRUE(Take().empty());
  menu->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.Awake", "i.Awake"}));
  panel->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnEnable", "i.OnEnable"}));
}

// Whatever joins a hidden object later wakes as if built with it: awake, not enabled.
TEST_F(LifecycleTest, LateArrivalsUnderAHiddenObjectWakeWithoutEnabling) {
  enum class How { AddedLater, MovedUnder, MarkedLater };
  // The three routes are a component added under a marked object, a sleeping subtree moved under
  // one, and a mark set on an object that already has a sleeping child. Each must end in the same
  // single Awake.
  for (How how : {How::AddedLater, How::MovedUnder, How::MarkedLater}) {
    SCOPED_TRACE(static_cast<int>(how));
    World w;
    w.time().fixedDeltaTime = 10.f;
    Take();
    GameObject* hidden = w.CreateObject("hidden");
    hidden->SetActive(false);
    if (how != How::MarkedLater) hidden->SetWakeWhileInactive(true);
    GameObject* asleep = w.CreateObject("asleep");
    asleep->SetActive(false);
    switch (how) {
      case How::AddedLater: w.CreateObject("late", hidden)->AddComponent<Rec>("x"); break;
      case How::MovedUnder:
        w.CreateObject("late", asleep)->AddComponent<Rec>("x");
        EXPECT_TRUE(Take().empty());
        asleep->GetChild(0)->SetParent(hidden);
        break;
      case How::MarkedLater:
        w.CreateObject("late", hidden)->AddComponent<Rec>("x");
        EXPECT_TRUE(Take().empty());
        // Setting the mark wakes what is already below the object, at once and without waiting for
        // a frame.
        hidden->SetWakeWhileInactive(true);
        break;
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"x.Awake"}));
    w.Frame(0.01f);
    EXPECT_TRUE(Take().empty());
    // A frame has already passed while hidden without a Start, so Start is owed and runs in the
    // first frame after enabling.
    hidden->SetActive(true);
    w.Frame(0.01f);
    EXPECT_EQ(Take(), (std::vector<std::string>{"x.OnEnable", "x.Start", "x.Update", "x.Late"}));
  }
}

TEST_F(LifecycleTest, ObjectCreatedMidFrameStartsNextFrame) {
  auto* spawner = world.CreateObject("s")->AddComponent<Rec>("s");
  bool spawned = false;
  spawner->onUpdate = [&] {
    // Update runs again in the second frame, and without this guard another object would be
    // created there.
    if (spawned) return;
    spawned = true;
    world.CreateObject("n")->AddComponent<Rec>("n", -100);  // would run first if it joined now
  };
  world.Frame(0.001f);
  // The new object wakes at once, in the middle of the Update pass, but gets no Start, Update or
  // LateUpdate until the next frame. There its order of -100 puts it first.
  EXPECT_EQ(Take(), (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "n.Awake",
                                              "n.OnEnable", "s.Late"}));
  world.Frame(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"n.Start", "n.Update", "s.Update", "n.Late", "s.Late"}));
}

TEST_F(LifecycleTest, EndOfFrameDestroyRunsAfterLateUpdateAndKillsHandles) {
  auto* victim = world.CreateObject("v");
  victim->AddComponent<Rec>("v");
  auto* child = world.CreateObject("vc", victim);
  child->AddComponent<Rec>("vc");
  // Order -1 makes the killer ask for the destroy before the victim's own Update, so the later
  // "v.Late" entry proves that the request is deferred.
  auto* killer = world.CreateObject("k")->AddComponent<Rec>("k", -1);
  Ref<GameObject> ref(victim);
  Ref<Rec> childRec(child->GetComponent<Rec>());
  killer->onUpdate = [&] {
    // The callback runs again in the second frame, when the victim is gone. Going through the Ref
    // yields null then, where a raw pointer would dangle.
    if (GameObject* v = ref.Get()) Destroy(v);
  };
  world.Frame(0.001f);
  // Frame 1 still updates it; it goes after every LateUpdate, children first.
  auto log = Take();
  // Stops the test when the log is too short, because end() - 4 on fewer than four entries would
  // be undefined behaviour.
  ASSERT_GE(log.size(), 4u);
  std::vector<std::string> tail(log.end() - 4, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"vc.OnDisable", "vc.OnDestroy", "v.OnDisable", "v.OnDestroy"}));
  EXPECT_NE(std::find(log.begin(), log.end(), "v.Late"), log.end());
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRec);
  EXPECT_EQ(world.FindObject("v"), nullptr);
  world.Frame(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"k.Update", "k.Late"}));
}

TEST_F(LifecycleTest, ImmediateDestroyMidPassSkipsTheRestOfThatPass) {
  auto* first = world.CreateObject("first")->AddComponent<Rec>("first", -1);
  auto* second = world.CreateObject("second");
  second->AddComponent<Rec>("second");
  // Gets both Starts out of the way, so that the checked frame holds only the passes and the
  // destruction.
  world.Frame(0.001f);
  Take();
  Ref<GameObject> secondRef(second);
  Ref<Rec> secondRec(second->GetComponent<Rec>());
  first->onUpdate = [&] {
    // Order -1 puts this callback ahead of second's turn in the same pass. Second is destroyed
    // before being reached, so it has neither an Update nor a Late entry.
    DestroyImmediate(second);
    EXPECT_FALSE(secondRef) << "dead as soon as it is destroyed at once";
    EXPECT_FALSE(secondRec);
  };
  world.Frame(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"first.Update", "second.OnDisable", "second.OnDestroy", "first.Late"}));
}

// The note is taken by value so that the coroutine keeps its own copy across the wait. A reference
// to the caller's temporary string would dangle once the routine suspends.
Routine NoteAfter(std::string note, float seconds) {
  co_await WaitForSeconds(seconds);
  g_log.push_back(std::move(note));
}

// One frame with every kind of call: routines and delayed calls resume after every Update and
// before any LateUpdate; the end-of-frame destroy comes last.
TEST_F(LifecycleTest, OneFrameRunsStartPhysicsUpdateTimersLateThenDestroys) {
  world.time().fixedDeltaTime = 0.02f;
  auto* a = world.CreateObject("a")->AddComponent<Rec>("a", -1);
  auto* b = world.CreateObject("b")->AddComponent<Rec>("b");
  auto* victim = world.CreateObject("v");
  a->StartRoutine(NoteAfter("a.routine", 0.01f));
  b->BindOperation("Op", [] { g_log.push_back("b.Op"); });
  // Due at 0.015 s, with the routine due at 0.01 s. Both fall inside the single 0.02 s frame, so
  // they fire in it, after the last Update.
  b->Invoke("Op", 0.015f);
  b->onUpdate = [&] { Destroy(victim); };
  victim->AddComponent<Rec>("v", 5);
  Take();
  world.Frame(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "b.Start", "v.Start", "a.Fixed", "b.Fixed", "v.Fixed",
                                              "a.Update", "b.Update", "v.Update", "a.routine", "b.Op", "a.Late",
                                              "b.Late", "v.Late", "v.OnDisable", "v.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObjectAndSiblings) {
  world.time().fixedDeltaTime = 10.f;  // no physics steps here
  auto* go = world.CreateObject("o");
  auto* doomed = go->AddComponent<Rec>("doomed");
  auto* stays = go->AddComponent<Waiter>();
  world.Frame(0.1f);
  Take();
  Ref<Rec> ref(doomed);
  // Only the component is destroyed, and like an object it finishes the frame: its Late entry
  // comes before OnDisable and OnDestroy.
  doomed->onUpdate = [&] { world.Destroy(doomed); };
  world.Frame(0.1f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"doomed.Update", "doomed.Late", "doomed.OnDisable", "doomed.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Rec>(), nullptr);
  EXPECT_EQ(go->GetComponent<Waiter>(), stays);
  EXPECT_EQ(world.FindObject("o"), go);
  // The sibling's wait began at 0.1 s and ends at 0.8 s. These ten frames carry game time from 0.2
  // s to 1.2 s, well past that.
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_TRUE(Take().empty());
  EXPECT_GT(stays->resumed, 0) << "the sibling's routine went on";
}

// Destroying an object and destroying one component take the same sequence: stop, OnDisable,
// then OnDestroy; an object's components are all disabled before the first OnDestroy, and a
// component whose OnDisable destroys its own object at once still gets one OnDestroy.
TEST_F(LifecycleTest, ObjectAndComponentDestroysShareOneSequence) {
  enum class How { Object, Component, ComponentWhoseDisableKillsItsObject };
  struct Case {
    How how;
    std::vector<std::string> log;
  } cases[] = {
      {How::Object, {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}},
      {How::Component, {"a.OnDisable", "a.OnDestroy"}},
      {How::ComponentWhoseDisableKillsItsObject, {"a.OnDisable", "b.OnDisable", "a.OnDestroy", "b.OnDestroy"}},
  };
  class Killer : public Rec {
   public:
    using Rec::Rec;
    void OnDisable() override {
      Rec::OnDisable();
      // Runs while the component's own destruction is under way, so the object's teardown starts
      // inside it. The expected log shows that a is not disabled a second time and that b is
      // disabled before either OnDestroy.
      if (killObject) DestroyImmediate(gameObject());
    }
    bool killObject = false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    World w;
    auto* go = w.CreateObject("o");
    auto* a = go->AddComponent<Killer>("a");
    go->AddComponent<Rec>("b");
    a->BindOperation("Op", [] { g_log.push_back("a.Op"); });
    // Due at 0.05 s, while the destroy happens in the second 0.01 s frame. The call and the
    // routine are thus still pending when their component goes.
    a->Invoke("Op", 0.05f);
    a->StartRoutine(NoteAfter("a.routine", 0.05f));
    w.Frame(0.01f);
    Take();
    if (c.how == How::Object) Destroy(go);
    else w.Destroy(a);
    // Setting this after the Destroy call still works, because the destruction itself waits for
    // the end of the next frame.
    a->killObject = c.how == How::ComponentWhoseDisableKillsItsObject;
    a->onUpdate = nullptr;
    Ref<Rec> aRef(a);
    w.Frame(0.01f);
    std::vector<std::string> log = Take();
    // The doomed components still take part in that frame's passes. Dropping the per-frame entries
    // leaves just the destruction sequence to compare.
    log.erase(std::remove_if(log.begin(), log.end(),
                             [](const std::string& e) { return e.ends_with("Update") || e.ends_with("Late") || e.ends_with("Fixed"); }),
              log.end());
    EXPECT_EQ(log, c.log);
    EXPECT_FALSE(aRef);
    // Brings game time to 0.12 s, past the 0.05 s due time, so a surviving call or routine would
    // have logged by now. In the Component case b still logs its updates, hence the count by name.
    for (int i = 0; i < 10; ++i) w.Frame(0.01f);
    log = Take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.Op") + std::count(log.begin(), log.end(), "a.routine"), 0)
        << "a destroyed component's delayed calls and routines are gone";
  }
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  auto* go = world.CreateObject("d");
  Ref<GameObject> ref(go);
  Destroy(go, 0.5f);
  // Four frames reach 0.4 s, short of the 0.5 s delay. The fifth reaches it, and the object is
  // gone by the end of that same frame.
  for (int i = 0; i < 4; ++i) world.Frame(0.1f);
  EXPECT_TRUE(ref);
  world.Frame(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DeactivationDisablesAndStopsUpdates) {
  auto* go = world.CreateObject("a");
  go->AddComponent<Rec>("a");
  world.Frame(0.001f);
  Take();
  go->SetActive(false);
  // A frame while inactive adds no entries. After reactivation there is OnEnable but no second
  // Start.
  world.Frame(0.001f);
  go->SetActive(true);
  world.Frame(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.Update", "a.Late"}));
}

// One row of the physics test: steps[i] is the number of FixedUpdate calls expected in the frame
// of length frames[i], so both lists need the same length.
struct StepCase {
  float fixed;
  std::vector<float> frames;
  std::vector<int> steps;
};

class StepCounter : public Component {
 public:
  void FixedUpdate() override { ++count; }
  int count = 0;
};

TEST_F(LifecycleTest, PhysicsStepsPerFrame) {
  // With 0.02 s steps, a first frame of 0.05 s runs 2 and leaves 0.01 s; the second then has 0.06
  // s and runs 3. A 1 s frame counts as 1/3 s, which holds 16 whole steps.
  const StepCase cases[] = {
      {0.02f, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},  // short frames: some have none
      {0.02f, {0.05f, 0.05f}, {2, 3}},                      // the remainder carries over
      {0.02f, {1.0f}, {16}},                                // long frame clamped to 1/3 s
      {0.02f, {0.0f}, {0}},
  };
  for (const auto& c : cases) {
    // A new world for each case, so that no unused remainder of time carries over from the case
    // before.
    World w;
    w.time().fixedDeltaTime = c.fixed;
    auto* sc = w.CreateObject("p")->AddComponent<StepCounter>();
    std::vector<int> got;
    for (float f : c.frames) {
      int before = sc->count;
      w.Frame(f);
      got.push_back(sc->count - before);
    }
    EXPECT_EQ(got, c.steps);
  }
}


// The time scale slows game time, the physics steps and routine waits alike; the frame clock
// (unscaled time) goes on.
TEST_F(LifecycleTest, TimeScaleAppliesToGameTimePhysicsAndWaits) {
  struct Case {
    float scale;
    float frame;
    int steps;          // physics steps over 10 frames
    double gameTime;    // after 10 frames
    // At scale 0.25 a 0.02 s frame gives 0.005 s of game time, so ten frames make 0.05 s: two
    // whole 0.02 s steps, and too little for the 0.09 s wait. At 0.5 they make 0.1 s, which is
    // enough.
    bool waitOver;      // a 0.09 s wait started before the first frame
  } cases[] = {
      {1.f, 0.02f, 10, 0.2, true},
      {0.5f, 0.02f, 5, 0.1, true},
      {0.25f, 0.02f, 2, 0.05, false},
      {2.f, 0.01f, 10, 0.2, true},
      {0.f, 0.02f, 0, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    World w;
    w.time().fixedDeltaTime = 0.02f;
    // Called after w is built: the static Time calls are expected to act on w, although the
    // fixture's own world is alive as well.
    Time::SetTimeScale(c.scale);
    auto* sc = w.CreateObject("p")->AddComponent<StepCounter>();
    g_log.clear();
    sc->StartRoutine(NoteAfter("waited", 0.09f));
    for (int i = 0; i < 10; ++i) w.Frame(c.frame);
    EXPECT_EQ(sc->count, c.steps);
    EXPECT_NEAR(Time::time(), c.gameTime, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 10 * c.frame, 1e-6);
    EXPECT_EQ(Take() == std::vector<std::string>{"waited"}, c.waitOver);
  }
}

TEST_F(LifecycleTest, RoutineWaitsSevenTenthsOfASecond) {
  auto* w = world.CreateObject("w")->AddComponent<Waiter>();
  int frames = 0;
  // The frame limit ends the loop if the routine never resumes, so a failure shows in the checks
  // below instead of hanging.
  while (w->resumed < 0 && frames < 200) {
    world.Frame(0.1f);
    ++frames;
  }
  EXPECT_NEAR(w->began, 0.1, 1e-6);
  EXPECT_NEAR(w->resumed - w->began, 0.7, 1e-5);
  // Start runs in the first frame, at 0.1 s, so the wait is over at 0.8 s, which is the eighth
  // frame of 0.1 s.
  EXPECT_EQ(frames, 8);
}

TEST_F(LifecycleTest, RoutineStopsWithItsObject) {
  auto* go = world.CreateObject("w");
  auto* w = go->AddComponent<Waiter>();
  world.Frame(0.1f);
  go->SetActive(false);
  // One more second goes by, past the 0.8 s at which the wait would have ended. Switching the
  // object off must have stopped the routine, not just delayed its result.
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_LT(w->resumed, 0);
}

TEST_F(LifecycleTest, DelayedCallByName) {
  auto* c = world.CreateObject("c")->AddComponent<Rec>("c");
  int calls = 0;
  double at = -1;
  c->BindOperation("LoadRewardedAd", [&] {
    ++calls;
    at = Time::time();
  });
  // The delay of 0.25 s falls between frames, so the call runs in the first frame at or after it,
  // at 0.3 s. The remaining frames show that it does not repeat.
  c->Invoke("LoadRewardedAd", 0.25f);
  EXPECT_TRUE(c->IsInvoking("LoadRewardedAd"));
  for (int i = 0; i < 10; ++i) world.Frame(0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at, 0.3, 1e-6);
  EXPECT_FALSE(c->IsInvoking("LoadRewardedAd"));
  EXPECT_FALSE(c->CallOperation("NoSuchOperation"));
}

class Manager : public Singleton<Manager> {
 public:
  void Awake() override {
    // A second instance gets false here and must leave before doing any set-up, since its object
    // is already on its way to being destroyed.
    if (!RegisterSingleton()) return;
    ++inits;
  }
  int inits = 0;
};

TEST_F(LifecycleTest, SingletonSecondInstanceDestroysItsOwnObject) {
  // The slot belongs to the class and not to a world, so an instance from elsewhere could still
  // occupy it.
  Manager::ClearSlot();
  auto* a = world.CreateObject("first")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), a);
  auto* secondGo = world.CreateObject("second");
  // Awake runs inside this call, so the duplicate has already been turned away when it returns.
  // The first instance keeps the slot.
  secondGo->AddComponent<Manager>();
  Ref<GameObject> second(secondGo);
  EXPECT_EQ(Manager::Instance(), a);
  EXPECT_TRUE(second);  // still there until the end of the frame
  world.Frame(0.01f);
  EXPECT_FALSE(second);
  EXPECT_EQ(Manager::Instance(), a);
  EXPECT_EQ(a->inits, 1);

  Destroy(a->gameObject());
  world.Frame(0.01f);
  EXPECT_EQ(Manager::Instance(), nullptr);  // a destroyed instance leaves the slot empty
  auto* c = world.CreateObject("third")->AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), c);
}

TEST_F(LifecycleTest, BackgroundSceneLoadHoldsAtNineTenthsUntilAllowed) {
  world.RegisterScene("Game", [](World& w) { w.CreateObject("gameRoot")->AddComponent<Rec>("g"); }, 3);
  auto* keeper = world.CreateObject("keeper");
  // Called on the child, yet the parent must survive the scene change too, as the path lookup
  // further down checks.
  world.DontDestroyOnLoad(world.CreateObject("keeperChild", keeper));  // keeps its whole tree
  world.CreateObject("loadingOnly");
  auto load = world.LoadSceneAsync("Game");
  // Has to be set before the first frame, so that the load cannot finish on its own. Progress then
  // climbs to 0.9 by the third frame and stays there.
  load->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 5; ++i) {
    world.Frame(0.016f);
    progress.push_back(load->progress);
  }
  EXPECT_FLOAT_EQ(progress[0], 0.3f);
  EXPECT_FLOAT_EQ(progress[2], 0.9f);
  EXPECT_FLOAT_EQ(progress[4], 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_NE(world.FindObject("loadingOnly"), nullptr);
  load->allowSceneActivation = true;
  Take();
  world.Frame(0.016f);
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.f);
  EXPECT_EQ(world.FindObject("loadingOnly"), nullptr);
  EXPECT_NE(world.FindObject("keeper/keeperChild"), nullptr);
  EXPECT_NE(world.FindObject("gameRoot"), nullptr);
  // The new scene is built early enough to get Start, Update and LateUpdate in the same frame,
  // unlike an object created during an Update pass.
  EXPECT_EQ(Take(), (std::vector<std::string>{"g.Awake", "g.OnEnable", "g.Start", "g.Update", "g.Late"}));
}

TEST_F(LifecycleTest, FindByNameAndPathSkipsInactive) {
  auto* a = world.CreateObject("A");
  auto* b = world.CreateObject("B", a);
  auto* c = world.CreateObject("C", world.CreateObject("mid", b));
  auto* hidden = world.CreateObject("C");
  hidden->SetActive(false);
  // C actually sits under "mid", which the path leaves out, so a path may skip levels between the
  // names it gives.
  EXPECT_EQ(world.FindObject("A/B/C"), c);
  // The inactive root is also called C, and it must be passed over in favour of the active one
  // deeper in the tree.
  EXPECT_EQ(world.FindObject("C"), c);
  EXPECT_EQ(world.FindObject("B/nope"), nullptr);
  EXPECT_EQ(a->Find("B"), b);
  EXPECT_EQ(b->GetComponentInParent<Rec>(), nullptr);
}

TEST_F(LifecycleTest, WorldPositionFollowsParent) {
  auto* p = world.CreateObject("p");
  p->transform.localPosition = {10, 0, 0};
  p->transform.SetEulerAngles({0, 0, 90});
  auto* ch = world.CreateObject("c", p);
  ch->transform.localPosition = {1, 0, 0};
  // The parent's 90 degree turn about z takes the local offset (1, 0, 0) to (0, 1, 0). Adding the
  // parent's position gives (10, 1, 0).
  Vector3 w = ch->transform.Position();
  EXPECT_NEAR(w.x, 10, 1e-5);
  EXPECT_NEAR(w.y, 1, 1e-5);
  // Without a second argument the world position is kept, so the local y changes from 0 to 1 when
  // the parent goes away.
  ch->SetParent(nullptr);
  EXPECT_NEAR(ch->transform.localPosition.y, 1, 1e-5);
  Vector3 e = Quaternion::Euler(10, 20, 30).EulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

}  // namespace

namespace {

TEST(MainThreadQueue, CallbacksFromOtherThreadsRunInTheFrameAfterUpdate) {
  World world;
  // This test does not use the fixture, so nothing else clears the log for it.
  g_log.clear();
  auto* c = world.CreateObject("c")->AddComponent<Rec>("c");
  world.Frame(0.001f);
  g_log.clear();
  // A worker posts through a poster taken on the main thread.
  std::thread worker([post = ff::MainThreadPoster::Current()] { post([] { g_log.push_back("posted"); }); });
  // Joining first guarantees that the post is queued before the next frame, and that reading the
  // log afterwards does not race with the worker.
  worker.join();
  EXPECT_TRUE(g_log.empty());  // nothing runs on the worker's side
  c->onUpdate = [] { ff::PostToMainThread([] { g_log.push_back("from update"); }); };
  world.Frame(0.001f);
  // Callbacks run in the order they were posted. One posted during Update still runs in the same
  // frame, before LateUpdate.
  EXPECT_EQ(g_log, (std::vector<std::string>{"c.Update", "posted", "from update", "c.Late"}));
}

// The answer is kept between changes of the tree; every kind of change still shows at once,
// on the object changed and on everything below it, asked before and after.
TEST_F(LifecycleTest, ActiveInHierarchyFollowsEveryChangeOfTheTree) {
  GameObject* root = world.CreateObject("root");
  GameObject* mid = world.CreateObject("mid", root);
  GameObject* leaf = world.CreateObject("leaf", mid);
  GameObject* other = world.CreateObject("other");
  // Asking before the first change matters: it gives the object an answer to keep, which the
  // following changes must then replace.
  ASSERT_TRUE(leaf->ActiveInHierarchy());

  root->SetActive(false);
  EXPECT_FALSE(leaf->ActiveInHierarchy()) << "a grandparent switched off";
  EXPECT_FALSE(mid->ActiveInHierarchy());
  EXPECT_TRUE(other->ActiveInHierarchy());
  // Moving mid takes leaf along. Root is still off at this point, so leaf can only be active
  // through its new ancestor.
  mid->SetParent(other, false);
  EXPECT_TRUE(leaf->ActiveInHierarchy()) << "moved out from under it";
  other->SetActive(false);
  EXPECT_FALSE(leaf->ActiveInHierarchy()) << "its new parent switched off";
  leaf->SetParent(nullptr, false);
  EXPECT_TRUE(leaf->ActiveInHierarchy()) << "a root of its own";
  root->SetActive(true);
  other->SetActive(true);
  // Mid now hangs under other, so it is other's switch that brings it back, not root's.
  EXPECT_TRUE(mid->ActiveInHierarchy());
  GameObject* gone = world.CreateObject("gone", other);
  ASSERT_TRUE(gone->ActiveInHierarchy());
  // Destroyed now, as a scene's teardown does: no longer active, though nothing else changed.
  world.DestroyImmediate(gone);
  EXPECT_TRUE(leaf->ActiveInHierarchy());
}

}  // namespace
