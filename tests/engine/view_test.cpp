#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/engine/ui_test_support.h"

using namespace ff;
using fftest::Step;

namespace {

// Counts its lifecycle calls: shows what a view's components see when it hides and shows.
class Counter : public Component {
 public:
  int awakes = 0, enables = 0, disables = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// Notes its hooks as "name.Hook", and where its view's show had got to when it was enabled.
class HookLog : public Component {
 public:
  HookLog(std::vector<std::string>* log, std::string name, int order = 0) : log_(log), n_(std::move(name)), order_(order) {}
  int ExecutionOrder() const override { return order_; }
  void Awake() override { Note("Awake"); }
  void OnEnable() override {
    Note("OnEnable");
    if (View* v = gameObject()->GetComponentInParent<View>()) {
      viewStateAtEnable = v->state();
      viewAlphaAtEnable = v->alpha();
    }
  }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void OnDestroy() override { Note("OnDestroy"); }
  View::State viewStateAtEnable = View::State::Hidden;
  float viewAlphaAtEnable = -1;

 private:
  void Note(const char* hook) { log_->push_back(n_ + "." + hook); }
  std::vector<std::string>* log_;
  std::string n_;
  int order_;
};

std::vector<std::string> Take(std::vector<std::string>& log) {
  std::vector<std::string> out;
  out.swap(log);
  return out;
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    canvas = Canvas::Create("Canvas")->gameObject();
  }
  View* MakeView(const char* name, bool startHidden) {
    GameObject* go = world.CreateObject(name, canvas);
    go->AddComponent<RectTransform>()->Stretch();
    auto* v = go->AddComponent<View>();
    v->viewName = name;
    v->startHidden = startHidden;
    return v;
  }
  std::vector<std::string> log;  // outlives the world: OnDestroy notes land here at teardown
  World world;
  GameObject* canvas = nullptr;
};

TEST_F(ViewTest, GameEventShowsAndHidesTheConfiguredViews) {
  world.BeginBatch();  // built as a scene build or a template clone builds
  View* merge = MakeView("MergeUI", false);
  merge->hideOnEvents = {"Fade", "StartRush"};
  merge->showOnEvents = {"StartMerge"};
  View* rush = MakeView("RushUI", true);
  rush->showOnEvents = {"StartRush"};
  auto* hud = world.CreateObject("Hud", rush->gameObject())->AddComponent<Counter>();
  View* fade = MakeView("FadeView", true);
  int fadeCovered = 0;
  fade->onShown.push_back([&] { ++fadeCovered; });
  ViewSystem* vs = ViewSystem::Instance();
  vs->AddEventReaction("Fade", {"FadeView"}, {});
  vs->AddEventReaction("StartRush", {}, {"FadeView"});
  std::string heard;
  vs->AddListener("", [&](std::string_view e) { heard += std::string(e) + ";"; });
  world.EndBatch();

  Step(world);
  // Views authored hidden are hidden from the start: their components woke, none was enabled.
  EXPECT_EQ(hud->awakes, 1);
  EXPECT_EQ(hud->enables, 0);
  EXPECT_EQ(hud->disables, 0);
  EXPECT_FALSE(rush->gameObject()->activeSelf());
  EXPECT_FALSE(fade->IsShown());
  EXPECT_TRUE(merge->IsShown());
  EXPECT_EQ(vs->GetView("RushUI"), rush);

  vs->Broadcast("Fade");
  EXPECT_EQ(merge->state(), View::State::Hiding);
  EXPECT_EQ(fade->state(), View::State::Showing);
  EXPECT_EQ(fadeCovered, 0);  // the callback waits for the animation
  Step(world, 30);
  EXPECT_EQ(merge->state(), View::State::Hidden);
  EXPECT_FALSE(merge->gameObject()->activeSelf());
  EXPECT_EQ(fade->state(), View::State::Shown);
  EXPECT_FLOAT_EQ(fade->alpha(), 1);
  EXPECT_EQ(fadeCovered, 1);

  vs->Broadcast("StartRush");
  Step(world, 30);
  EXPECT_TRUE(rush->IsShown());
  EXPECT_TRUE(rush->gameObject()->activeSelf());
  EXPECT_EQ(hud->enables, 1);  // enabled by the show, the first time
  EXPECT_EQ(hud->disables, 0);
  EXPECT_FALSE(fade->IsShown());
  EXPECT_FALSE(merge->IsShown());  // hiding an already hidden view changes nothing
  EXPECT_EQ(heard, "Fade;StartRush;");
}

// A view authored hidden in a scene build: its components get their creation hook with the
// scene (and the view registers, so an event or its name finds it), but no enable or disable
// hook runs before it is first shown. Each show enables them before its animation starts;
// each hide disables them once it has faded out (the view is still on screen while it fades).
TEST_F(ViewTest, ViewAuthoredHiddenWakesWithTheSceneAndIsEnabledOnlyWhileShown) {
  HookLog* hud = nullptr;
  world.RegisterScene("Game", [&](World& w) {
    GameObject* canvas = Canvas::Create("GameCanvas")->gameObject();
    GameObject* rushGo = w.CreateObject("RushUI", canvas);
    rushGo->AddComponent<RectTransform>()->Stretch();
    auto* rush = rushGo->AddComponent<View>();
    rush->startHidden = true;  // all the authoring it takes
    rush->showOnEvents = {"StartRush"};
    rush->hideOnEvents = {"StartMerge"};
    // Runs before the view in every pass: hiding must not depend on who wakes first.
    hud = w.CreateObject("Hud", rushGo)->AddComponent<HookLog>(&log, "hud", -2000);
    w.CreateObject("Score", hud->gameObject())->AddComponent<HookLog>(&log, "score");
    GameObject* boostGo = w.CreateObject("BoostView", canvas);
    boostGo->AddComponent<RectTransform>()->Stretch();
    boostGo->AddComponent<View>()->startHidden = true;
    boostGo->AddComponent<HookLog>(&log, "boost");
    ViewSystem::Instance()->AddEventReaction("Boost", {"BoostView"}, {});
  });
  world.LoadScene("Game");
  EXPECT_EQ(Take(log), (std::vector<std::string>{"hud.Awake", "score.Awake", "boost.Awake"}));
  ViewSystem* vs = ViewSystem::current();
  ASSERT_NE(vs, nullptr);
  View* rush = vs->GetView("RushUI");  // registered while hidden
  ASSERT_NE(rush, nullptr);
  EXPECT_EQ(rush->state(), View::State::Hidden);
  EXPECT_FALSE(rush->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(rush->alpha(), 0);
  Step(world, 10);
  EXPECT_TRUE(Take(log).empty()) << "no enable, disable or Start before the first show";

  vs->Broadcast("StartRush");
  EXPECT_EQ(Take(log), (std::vector<std::string>{"hud.OnEnable", "score.OnEnable"}));
  EXPECT_EQ(hud->viewStateAtEnable, View::State::Showing);
  EXPECT_FLOAT_EQ(hud->viewAlphaAtEnable, 0) << "enabled before the show animation starts";
  Step(world);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"hud.Start", "score.Start"}));
  Step(world, 30);
  EXPECT_EQ(rush->state(), View::State::Shown);

  vs->Broadcast("StartMerge");
  EXPECT_EQ(rush->state(), View::State::Hiding);
  Step(world, 3);
  EXPECT_TRUE(Take(log).empty()) << "still enabled while it fades";
  Step(world, 30);
  EXPECT_EQ(rush->state(), View::State::Hidden);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"hud.OnDisable", "score.OnDisable"}));

  EXPECT_TRUE(vs->ShowView("RushUI"));  // by name
  EXPECT_EQ(Take(log), (std::vector<std::string>{"hud.OnEnable", "score.OnEnable"}));
  Step(world, 30);
  EXPECT_TRUE(Take(log).empty()) << "Start runs once";
  rush->Hide(true);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"hud.OnDisable", "score.OnDisable"}));

  vs->Broadcast("Boost");  // a reaction configured on the view system
  EXPECT_EQ(Take(log), (std::vector<std::string>{"boost.OnEnable"}));
  EXPECT_TRUE(vs->GetView("BoostView")->IsShown());
}

// Marked hidden outside any batch, a view on an active object has already woken shown: it hides
// at its first frame, so what was enabled under it meanwhile is disabled then; from there on it
// is a hidden view.
TEST_F(ViewTest, ViewMarkedHiddenOutsideABatchHidesAtItsFirstFrame) {
  View* v = MakeView("Late", true);
  auto* before = world.CreateObject("Before", v->gameObject())->AddComponent<Counter>();
  Step(world);
  EXPECT_FALSE(v->IsShown());
  EXPECT_FALSE(v->gameObject()->activeSelf());
  EXPECT_EQ(before->enables, 1);
  EXPECT_EQ(before->disables, 1);
  auto* after = world.CreateObject("After", v->gameObject())->AddComponent<Counter>();
  EXPECT_EQ(after->awakes, 1);
  EXPECT_EQ(after->enables, 0);
  v->Show(true);
  EXPECT_EQ(after->enables, 1);
  EXPECT_EQ(before->enables, 2);

  // Under an inactive parent nothing has woken yet: the mark is honoured when the parent activates.
  GameObject* shelf = world.CreateObject("Shelf", canvas);
  shelf->SetActive(false);
  GameObject* boxGo = world.CreateObject("Box", shelf);
  boxGo->AddComponent<RectTransform>()->Stretch();
  auto* box = boxGo->AddComponent<View>();
  box->startHidden = true;
  auto* inside = world.CreateObject("Inside", boxGo)->AddComponent<Counter>();
  shelf->SetActive(true);
  EXPECT_EQ(box->state(), View::State::Hidden);
  EXPECT_FALSE(boxGo->activeSelf());
  EXPECT_EQ(inside->awakes, 1);
  EXPECT_EQ(inside->enables, 0);
  EXPECT_EQ(ViewSystem::current()->GetView("Box"), box);
}

// A popup is fetched hidden, like a view authored hidden: its components wake with the clone,
// are enabled at Show and disabled, then destroyed, once its hide has finished.
TEST_F(ViewTest, PopupFetchedHiddenIsEnabledOnlyWhileShown) {
  ViewSystem* vs = ViewSystem::Instance();
  vs->RegisterPopup("Reward", Template("Reward", [&](GameObject& root) {
    root.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {800, 600});
    root.AddComponent<HookLog>(&log, "panel");
    root.world().CreateObject("Claim", &root)->AddComponent<HookLog>(&log, "claim", -2000);
  }));
  Step(world);
  Popup* p = vs->GetPopup("Reward");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"claim.Awake", "panel.Awake"}));
  EXPECT_EQ(p->state(), View::State::Hidden);
  Step(world, 5);
  EXPECT_TRUE(Take(log).empty());
  p->Show();
  EXPECT_EQ(Take(log), (std::vector<std::string>{"panel.OnEnable", "claim.OnEnable"}));
  Step(world, 20);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"claim.Start", "panel.Start"}));
  p->Hide();
  Step(world, 20);
  EXPECT_EQ(Take(log), (std::vector<std::string>{"panel.OnDisable", "claim.OnDisable", "claim.OnDestroy",
                                                 "panel.OnDestroy"}));  // destroyed children first
}

TEST_F(ViewTest, PopupFetchedTwiceGivesTwoFreshCopies) {
  ViewSystem* vs = ViewSystem::Instance();
  int built = 0;
  vs->RegisterPopup("NewLock", Template("NewLock", [&](GameObject& root) {
    ++built;
    root.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {800, 600});
    root.AddComponent<UIImage>();
    GameObject* label = root.world().CreateObject("Title", &root);
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<UIText>()->text = "New ship!";
  }));
  Step(world);

  Popup* first = vs->GetPopup("NewLock");
  Popup* second = vs->GetPopup("NewLock");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first->gameObject(), second->gameObject());
  EXPECT_EQ(built, 2);
  EXPECT_EQ(first->gameObject()->parent(), vs->popupLayer());
  EXPECT_EQ(first->popupName, "NewLock");
  // Fetched hidden; changes to one copy do not reach the other.
  EXPECT_FALSE(first->IsShown());
  EXPECT_FALSE(first->gameObject()->activeSelf());
  first->gameObject()->Find("Title")->GetComponent<UIText>()->text = "changed";
  EXPECT_EQ(second->gameObject()->Find("Title")->GetComponent<UIText>()->text, "New ship!");

  first->Show();
  Step(world, 20);
  EXPECT_EQ(first->state(), View::State::Shown);
  EXPECT_EQ(vs->ShownPopupCount(), 1);

  Ref<GameObject> gone(first->gameObject());
  first->Hide();
  Step(world, 20);
  EXPECT_FALSE(gone);  // a hidden popup is destroyed
  EXPECT_EQ(vs->ShownPopupCount(), 0);

  Log::StartCapture();
  EXPECT_EQ(vs->GetPopup("NoSuchPopup"), nullptr);
  auto lines = Log::StopCapture();
  EXPECT_TRUE(!lines.empty() && lines[0].find("NoSuchPopup") != std::string::npos);
}

TEST_F(ViewTest, ModalPopupCatchesPressesOutsideItsControls) {
  GameObject* under = fftest::Element(canvas, "Under", {0, 0, 1080, 1920});
  int clicks = 0;
  under->AddComponent<Button>()->AddListener([&] { ++clicks; });
  ViewSystem* vs = ViewSystem::Instance();
  vs->RegisterPopup("OfflineReward", Template("OfflineReward", [](GameObject& root) {
    root.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {600, 400});
    root.AddComponent<UIImage>();
  }));
  Step(world);
  Popup* p = vs->GetPopup("OfflineReward");
  p->Show(true);
  Input::BeginFrame(fftest::kDt);
  Input::FeedPointerDown({50, 50});
  Input::FeedPointerUp({50, 50});
  world.Frame(fftest::kDt);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(EventSystem::current()->Raycast({50, 50}), p->gameObject());
}

TEST_F(ViewTest, PopupFadingOutStopsTapsMeantForWhatLiesUnderIt) {
  GameObject* under = fftest::Element(canvas, "Under", {0, 0, 1080, 1920});
  int under_clicks = 0, popup_clicks = 0;
  under->AddComponent<Button>()->AddListener([&] { ++under_clicks; });
  ViewSystem* vs = ViewSystem::Instance();
  vs->RegisterPopup("NewLock", Template("NewLock", [&](GameObject& root) {
    root.AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {600, 400});
    root.AddComponent<UIImage>();
    root.AddComponent<Button>()->AddListener([&] { ++popup_clicks; });
  }));
  Step(world);
  Popup* p = vs->GetPopup("NewLock");
  p->modal = false;  // only its own rectangle stops the pointer
  p->Show(true);
  p->hideSeconds = 0.5f;
  p->Hide();
  Step(world);
  ASSERT_EQ(p->state(), View::State::Hiding);
  auto tap = [&](Vector2 at) {
    Input::BeginFrame(fftest::kDt);
    Input::FeedPointerDown(at);
    Input::FeedPointerUp(at);
    world.Frame(fftest::kDt);
  };
  tap({540, 960});
  EXPECT_EQ(under_clicks, 0) << "a tap on a fading popup went through it";
  EXPECT_EQ(popup_clicks, 0) << "a fading popup still acted on a tap";
  for (int i = 0; i < 60; ++i) Step(world);
  tap({540, 960});
  EXPECT_EQ(under_clicks, 1) << "once hidden, the popup no longer stops the pointer";
}

}  // namespace
