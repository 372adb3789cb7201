// Engine services belong to their world: a world built (and torn down) inside another's
// lifetime keeps its own views, popups, broadcasts, tweens, posted calls, input, cameras,
// textures and sounds, and World::Current() stays a live world whatever the destruction order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/world_service.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/engine/ui_test_support.h"
#include "tests/support/alloc_count.h"

using namespace ff;
using fftest::kDt;
using fftest::Step;

namespace {

View* MakeView(World& w, const char* name, std::vector<std::string> showOn) {
  auto* v = w.CreateObject(name)->AddComponent<View>();
  v->showOnEvents = std::move(showOn);
  v->animation = View::Animation::None;
  v->Hide(true);
  return v;
}

Template PopupTemplate(const char* name) {
  return Template(name, [](GameObject& root) { root.AddComponent<RectTransform>(); });
}

template <class T>
int CountInWorld(const World& w) {
  int n = 0;
  for (GameObject* r : w.roots()) {
    std::vector<T*> found;
    r->GetComponentsInChildren<T>(found, true);
    n += static_cast<int>(found.size());
  }
  return n;
}

TEST(WorldServices, AWorldLivingInsideAnotherKeepsItsOwnViewsPopupsAndBroadcasts) {
  World outer;
  View* outerView = MakeView(outer, "OuterView", {"Go"});
  ViewSystem* outerVs = ViewSystem::Instance();
  outerVs->RegisterPopup("OuterPopup", PopupTemplate("OuterPopup"));
  std::vector<std::string> heard;
  outerVs->AddListener("", [&](std::string_view e) { heard.push_back("outer:" + std::string(e)); });
  Step(outer);
  {
    World inner;
    ASSERT_EQ(World::Current(), &inner);
    EXPECT_EQ(ViewSystem::current(), nullptr);  // the outer one is not the inner world's
    View* innerView = MakeView(inner, "InnerView", {"Go"});
    ViewSystem* innerVs = ViewSystem::current();
    ASSERT_NE(innerVs, nullptr);
    EXPECT_NE(innerVs, outerVs);
    EXPECT_EQ(&innerVs->gameObject()->world(), &inner);
    innerVs->AddListener("", [&](std::string_view e) { heard.push_back("inner:" + std::string(e)); });
    innerVs->RegisterPopup("InnerPopup", PopupTemplate("InnerPopup"));

    // A view built in the outer world while the inner one is current joins the outer system.
    View* late = MakeView(outer, "LateOuterView", {"Go"});
    EXPECT_EQ(outerVs->GetView("LateOuterView"), late);
    EXPECT_EQ(innerVs->GetView("LateOuterView"), nullptr);
    EXPECT_EQ(innerVs->GetView("OuterView"), nullptr);
    EXPECT_EQ(outerVs->GetView("InnerView"), nullptr);

    innerVs->Broadcast("Go");
    EXPECT_TRUE(innerView->IsShown());
    EXPECT_FALSE(outerView->IsShown());
    EXPECT_FALSE(late->IsShown());
    EXPECT_EQ(heard, (std::vector<std::string>{"inner:Go"}));

    // Popups come from their own world's system and land on that world's popup layer.
    Log::StartCapture();
    EXPECT_EQ(innerVs->GetPopup("OuterPopup"), nullptr);
    Log::StopCapture();
    Popup* ip = innerVs->GetPopup("InnerPopup");
    Popup* op = outerVs->GetPopup("OuterPopup");
    ASSERT_NE(ip, nullptr);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(&ip->gameObject()->world(), &inner);
    EXPECT_EQ(&op->gameObject()->world(), &outer);
    ip->Show(true);
    op->Show(true);
    EXPECT_EQ(innerVs->ShownPopupCount(), 1);
    EXPECT_EQ(outerVs->ShownPopupCount(), 1);
    Step(inner, 3);
  }
  ASSERT_EQ(World::Current(), &outer);
  EXPECT_EQ(ViewSystem::current(), outerVs);
  EXPECT_EQ(ViewSystem::Instance(), outerVs);  // not a fresh one that lost the views
  EXPECT_EQ(CountInWorld<ViewSystem>(outer), 1);
  EXPECT_EQ(outerVs->GetView("OuterView"), outerView);
  outerVs->Broadcast("Go");
  EXPECT_TRUE(outerView->IsShown());
  EXPECT_TRUE(outerVs->GetView("LateOuterView")->IsShown());
  EXPECT_EQ(heard, (std::vector<std::string>{"inner:Go", "outer:Go"}));
  Step(outer, 3);
  EXPECT_EQ(outerVs->ShownPopupCount(), 1);
}

TEST(WorldServices, TweensRunOnlyInTheFramesOfTheirObjectsWorld) {
  World outer;
  GameObject* a = outer.CreateObject("a");
  int outerDone = 0, scaleDone = 0;
  Tween::MoveTo(a, {10, 0, 0}, 0.5f).OnComplete([&] { ++outerDone; });
  Step(outer);
  const float xBefore = a->transform.localPosition.x;
  EXPECT_GT(xBefore, 0);
  TweenHandle scale;
  {
    World inner;
    GameObject* b = inner.CreateObject("b");
    TweenHandle hb = Tween::MoveTo(b, {0, 10, 0}, 0.25f);
    // Started on an outer object while the inner world is current: still an outer tween, and
    // its handle reaches it.
    scale = Tween::ScaleTo(a, {2, 2, 2}, 0.25f).OnComplete([&] { ++scaleDone; });
    EXPECT_TRUE(scale.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 1);  // the current (inner) world's
    Step(inner, 30);
    EXPECT_FALSE(hb.IsActive());
    EXPECT_FLOAT_EQ(b->transform.localPosition.y, 10);
    EXPECT_FLOAT_EQ(a->transform.localPosition.x, xBefore);
    EXPECT_FLOAT_EQ(a->transform.localScale.x, 1);
    EXPECT_EQ(scaleDone, 0);
    EXPECT_TRUE(scale.IsActive());
  }
  EXPECT_EQ(Tween::ActiveCount(), 2);
  Step(outer, 40);
  EXPECT_FLOAT_EQ(a->transform.localPosition.x, 10);
  EXPECT_FLOAT_EQ(a->transform.localScale.x, 2);
  EXPECT_EQ(outerDone, 1);
  EXPECT_EQ(scaleDone, 1);
  EXPECT_EQ(CountInWorld<TweenRunner>(outer), 1);
}

// Posts from a Component's Update: shows the posted call runs in its own world's frame.
class Poster : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

TEST(WorldServices, ACallablePostedToOneWorldRunsOnlyInThatWorldsFrame) {
  World outer;
  std::vector<std::string> ran;
  auto where = [&ran, &outer](const char* what) {
    return [&ran, &outer, what] {
      ran.push_back(std::string(what) + (World::Current() == &outer ? "@outer" : "@inner"));
    };
  };
  MainThreadPoster toOuter = MainThreadPoster::Current();
  MainThreadPoster kept;
  {
    World inner;
    MainThreadPoster toInner = MainThreadPoster::Current();
    kept = toInner;
    EXPECT_TRUE(toInner.alive());
    std::thread worker([=] {
      toOuter.Post(where("a"));
      toInner.Post(where("b"));
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    inner.Frame(kDt);
    EXPECT_EQ(ran, (std::vector<std::string>{"b@inner"}));
    outer.Frame(kDt);
    EXPECT_EQ(ran, (std::vector<std::string>{"b@inner", "a@outer"}));

    // On the main thread the free call posts to the current world: from a frame, that frame's.
    auto* p = outer.CreateObject("poster")->AddComponent<Poster>();
    p->onUpdate = [&] {
      PostToMainThread(where("c"));
      p->onUpdate = nullptr;
    };
    PostToMainThread(where("d"));  // the inner world is current here
    outer.Frame(kDt);
    EXPECT_EQ(ran, (std::vector<std::string>{"b@inner", "a@outer", "c@outer"}));
    inner.Frame(kDt);
    EXPECT_EQ(ran, (std::vector<std::string>{"b@inner", "a@outer", "c@outer", "d@inner"}));

    toInner.Post(where("never"));  // still queued when the world goes
    Log::StartCapture();
  }
  EXPECT_TRUE(Log::Captured("dropped"));
  Log::StopCapture();
  EXPECT_FALSE(kept.alive());
  EXPECT_TRUE(toOuter.alive());

  Log::StartCapture();
  std::thread late([kept, where] { kept.Post(where("late")); });
  late.join();
  EXPECT_TRUE(Log::Captured("its world is gone"));
  // A worker has no world: the free call refuses rather than guess one.
  std::thread stray([where] { PostToMainThread(where("stray")); });
  stray.join();
  EXPECT_TRUE(Log::Captured("no world on this thread"));
  Log::StopCapture();
  outer.Frame(kDt);
  outer.Frame(kDt);
  EXPECT_EQ(ran, (std::vector<std::string>{"b@inner", "a@outer", "c@outer", "d@inner"}));
}

TEST(WorldServices, CurrentIsTheNewestLiveWorldWhateverOrderWorldsAreDestroyed) {
  std::array<int, 3> order{0, 1, 2};
  do {
    SCOPED_TRACE(testing::Message() << "destroyed in order " << order[0] << order[1] << order[2]);
    std::array<std::unique_ptr<World>, 3> w;
    for (auto& p : w) p = std::make_unique<World>();
    EXPECT_EQ(World::Current(), w[2].get());
    for (int k : order) {
      w[k].reset();
      World* expected = nullptr;
      for (auto& p : w)
        if (p) expected = p.get();
      ASSERT_EQ(World::Current(), expected);
      if (World* cur = World::Current()) {
        // Usable, not a dangling pointer (the sanitizer build checks this too).
        GameObject* probe = cur->CreateObject("probe");
        EXPECT_EQ(&probe->world(), cur);
        cur->Frame(kDt);
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(World::Current(), nullptr);
}

// Records the current world in its hooks; may run a piece of code in Update.
class WhereAmI : public Component {
 public:
  World* inUpdate = nullptr;
  World** inDestroy = nullptr;
  std::function<void()> onUpdate;
  void Update() override {
    inUpdate = World::Current();
    if (onUpdate) onUpdate();
  }
  void OnDestroy() override {
    if (inDestroy) *inDestroy = World::Current();
  }
};

class QuitProbe : public Component {
 public:
  World* inQuit = nullptr;
  void OnApplicationQuit() override { inQuit = World::Current(); }
};

TEST(WorldServices, AWorldIsCurrentWhileItRunsItsFrameQuitAndTeardown) {
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  auto* inA = a->CreateObject("probe")->AddComponent<WhereAmI>();
  a->Frame(kDt);
  EXPECT_EQ(inA->inUpdate, a.get());
  EXPECT_EQ(World::Current(), b.get());  // back to the newest after the frame

  // The newest world is destroyed during a's frame: a stays current to the end, then is the newest.
  World* seenAfter = nullptr;
  inA->onUpdate = [&] {
    b.reset();
    seenAfter = World::Current();
  };
  a->Frame(kDt);
  EXPECT_EQ(seenAfter, a.get());
  EXPECT_EQ(World::Current(), a.get());

  // A world made during a's frame is current from then on, and stays so after the frame.
  std::unique_ptr<World> c;
  inA->onUpdate = [&] {
    c = std::make_unique<World>();
    seenAfter = World::Current();
  };
  a->Frame(kDt);
  inA->onUpdate = nullptr;
  EXPECT_EQ(seenAfter, c.get());
  EXPECT_EQ(World::Current(), c.get());

  // Quit: the quitting world is current for the quit hooks, though a newer one lives.
  auto* quitter = a->CreateObject("quitter")->AddComponent<QuitProbe>();
  a->Quit();
  EXPECT_EQ(quitter->inQuit, a.get());
  EXPECT_EQ(World::Current(), c.get());

  // Teardown: the dying world is current for its objects' OnDestroy, the newest one after.
  World* inTeardown = nullptr;
  inA->inDestroy = &inTeardown;
  World* rawA = a.get();
  a.reset();
  EXPECT_EQ(inTeardown, rawA);
  EXPECT_EQ(World::Current(), c.get());
  c.reset();
  EXPECT_EQ(World::Current(), nullptr);
}

TEST(WorldServices, InputCamerasTexturesAndSoundsBelongToTheCurrentWorld) {
  World outer;
  Input::Reset();
  Input::BeginFrame(kDt);
  Input::FeedPointerDown({100, 200});
  Input::FeedKeyDown("M");
  GameObject* oc = outer.CreateObject("Main Camera");
  oc->tag = "MainCamera";
  auto* outerCam = oc->AddComponent<Camera>();
  outerCam->backgroundColor = Color::Rgb(0x112233);
  std::vector<uint8_t> px(2 * 2 * 4, 255);
  TextureId outerTex = CreateTexture("outer_tex", 2, 2, px.data());
  ASSERT_NE(outerTex, kNoTexture);
  Audio::ClearHistory();
  Audio::Play("outer sound");
  DrawList list;
  {
    World inner;
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::PointerKnown());
    EXPECT_FALSE(Input::GetKey("M"));
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(FindTexture("outer_tex"), kNoTexture);
    EXPECT_TRUE(Audio::History().empty());

    Input::BeginFrame(kDt);
    Input::FeedPointerDown({5, 5});
    Input::FeedPointerUp({5, 5});
    auto* innerCam = inner.CreateObject("Main Camera")->AddComponent<Camera>();
    innerCam->backgroundColor = Color::Rgb(0x445566);
    EXPECT_EQ(Camera::main(), innerCam);
    CreateTexture("inner_tex", 2, 2, px.data());
    Audio::Play("inner sound");
    // The outer world paints with its own cameras, whatever world is current.
    BuildDrawList(outer, list);
    EXPECT_EQ(list.clearColor, outerCam->backgroundColor);
    BuildDrawList(inner, list);
    EXPECT_EQ(list.clearColor, innerCam->backgroundColor);
    inner.Frame(kDt);
  }
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_TRUE(Input::GetKey("M"));
  EXPECT_FLOAT_EQ(Input::PointerPosition().x, 100);
  EXPECT_EQ(Camera::main(), outerCam);
  EXPECT_EQ(FindTexture("inner_tex"), kNoTexture);
  EXPECT_EQ(FindTexture("outer_tex"), outerTex);
  EXPECT_EQ(Audio::History(), (std::vector<std::string>{"outer sound"}));
  Input::Reset();
}

TEST(WorldServices, OutsideAnyWorldTheCallsUseADetachedFallbackAndRefuseToPost) {
  ASSERT_EQ(World::Current(), nullptr);
  // Input, textures and sounds: one detached state that no world sees.
  Input::Reset();
  Input::FeedPointerDown({1, 2});
  EXPECT_TRUE(Input::GetPointer());
  TextureRegistry& detached = TextureRegistry::Instance();
  detached.Clear();
  std::vector<uint8_t> px(4, 255);
  EXPECT_NE(CreateTexture("loose", 1, 1, px.data()), kNoTexture);
  Audio::ClearHistory();
  Audio::Play("loose sound");
  {
    World w;
    EXPECT_NE(&TextureRegistry::Instance(), &detached);
    EXPECT_EQ(FindTexture("loose"), kNoTexture);
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_TRUE(Audio::History().empty());
  }
  EXPECT_EQ(&TextureRegistry::Instance(), &detached);
  EXPECT_NE(FindTexture("loose"), kNoTexture);
  EXPECT_EQ(Audio::History(), (std::vector<std::string>{"loose sound"}));
  EXPECT_TRUE(Input::GetPointer());
  Input::Reset();
  detached.Clear();
  Audio::ClearHistory();

  // No world, no services: nothing made, nothing crashes.
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(ViewSystem::current(), nullptr);
  EXPECT_EQ(EventSystem::current(), nullptr);
  EXPECT_EQ(TweenRunner::current(), nullptr);
  EXPECT_EQ(Tween::ActiveCount(), 0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0);

  bool ran = false;
  Log::StartCapture();
  PostToMainThread([&] { ran = true; });
  EXPECT_TRUE(Log::Captured("no world on this thread"));
  MainThreadPoster none = MainThreadPoster::Current();
  EXPECT_FALSE(none.alive());
  none.Post([&] { ran = true; });
  EXPECT_TRUE(Log::Captured("bound to no world"));
  Log::StopCapture();
  World w;
  w.Frame(kDt);
  EXPECT_FALSE(ran);
}

// One instance per world: a second in the same world is disabled with a log line; another
// world's instance is neither disturbed nor counted, even once it is gone.
template <class T>
void ExpectOneInstancePerWorld(const char* kind) {
  SCOPED_TRACE(kind);
  World a;
  T* first = a.CreateObject("first")->AddComponent<T>();
  {
    World b;
    T* inB = b.CreateObject("inB")->AddComponent<T>();
    EXPECT_TRUE(inB->enabled());
    EXPECT_EQ(WorldService<T>::Of(b), inB);
    EXPECT_EQ(WorldService<T>::Of(a), first);
    Log::StartCapture();
    T* second = a.CreateObject("second")->AddComponent<T>();
    EXPECT_FALSE(second->enabled());
    EXPECT_TRUE(Log::Captured(std::string("a second ") + kind + " on \"second\" is disabled"));
    Log::StopCapture();
  }
  T* third = a.CreateObject("third")->AddComponent<T>();
  EXPECT_FALSE(third->enabled());
  EXPECT_TRUE(first->enabled());
  EXPECT_EQ(WorldService<T>::Of(a), first);
}

TEST(WorldServices, EachComponentServiceHasOneInstancePerWorld) {
  ExpectOneInstancePerWorld<ViewSystem>("ViewSystem");
  ExpectOneInstancePerWorld<EventSystem>("EventSystem");
  ExpectOneInstancePerWorld<TweenRunner>("TweenRunner");
}

std::vector<std::string> g_torn;
struct First {
  ~First() { g_torn.push_back("first"); }
};
struct Second {
  ~Second() { g_torn.push_back("second"); }
};
class UsesService : public Component {
 public:
  void OnDestroy() override {
    g_torn.push_back(gameObject()->world().FindService<First>() ? "object saw first" : "object saw none");
  }
};

TEST(WorldServices, ServicesDieWithTheirWorldAfterItsObjectsNewestFirst) {
  g_torn.clear();
  {
    World outer;
    {
      World w;
      EXPECT_EQ(w.FindService<First>(), nullptr);  // finding makes nothing
      First* f = &w.Service<First>();
      w.Service<Second>();
      EXPECT_EQ(&w.Service<First>(), f);
      EXPECT_EQ(w.FindService<First>(), f);
      EXPECT_EQ(outer.FindService<First>(), nullptr);
      outer.Service<Second>();
      w.CreateObject("user")->AddComponent<UsesService>();
    }
    EXPECT_EQ(g_torn, (std::vector<std::string>{"object saw first", "second", "first"}));
    EXPECT_NE(outer.FindService<Second>(), nullptr);
  }
  EXPECT_EQ(g_torn, (std::vector<std::string>{"object saw first", "second", "first", "second"}));
}

TEST(WorldServices, LookingAServiceUpByTypeAllocatesNothing) {
  World w;
  w.Service<First>();
  w.Service<Second>();
  long before = fftest::AllocationCount();
  Second* const second = w.FindService<Second>();
  int found = 0;
  for (int i = 0; i < 1000; ++i) {
    found += w.FindService<First>() != nullptr;
    found += &w.Service<Second>() == second;  // the same one, not a new one
    found += w.FindService<UsesService>() == nullptr;
  }
  EXPECT_EQ(fftest::AllocationCount() - before, 0);
  EXPECT_EQ(found, 3000);
}

TEST(WorldServices, PhysicsOfAnInnerWorldGoesWithItAndTheOuterKeepsStepping) {
  World outer;
  Physics::Enable(outer);
  auto* body = outer.CreateObject("ship")->AddComponent<Rigidbody>();
  body->gameObject()->AddComponent<BoxCollider>();
  body->SetVelocity({1, 0, 0});
  outer.Frame(0.1f);
  {
    World inner;
    Physics::Enable(inner);
    auto* b = inner.CreateObject("box")->AddComponent<Rigidbody>();
    b->gameObject()->AddComponent<BoxCollider>();
    b->SetVelocity({0, 1, 0});
    inner.Frame(0.1f);
    inner.Frame(0.1f);
    EXPECT_GT(b->transform().localPosition.y, 0);
  }
  float x = body->transform().localPosition.x;
  outer.Frame(0.1f);
  outer.Frame(0.1f);
  EXPECT_GT(body->transform().localPosition.x, x);
  EXPECT_FLOAT_EQ(body->transform().localPosition.y, 0);
}

}  // namespace
