#include <gtest/gtest.h>

#include <string>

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
  World world;
  GameObject* canvas = nullptr;
};

TEST_F(ViewTest, GameEventShowsAndHidesTheConfiguredViews) {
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

  Step(world);
  // Hidden views hide on their first frame, after their components woke up.
  EXPECT_EQ(hud->awakes, 1);
  EXPECT_EQ(hud->disables, 1);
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
  EXPECT_EQ(hud->enables, 2);  // woke enabled, disabled by the hide, enabled by the show
  EXPECT_FALSE(fade->IsShown());
  EXPECT_FALSE(merge->IsShown());  // hiding an already hidden view changes nothing
  EXPECT_EQ(heard, "Fade;StartRush;");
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

}  // namespace
