#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/engine/ui_test_support.h"

using namespace ff;
using fftest::Element;
using fftest::Step;

namespace {

// Writes every pointer event it gets as "object:event", drag events with "@" and the object
// under the pointer.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
 public:
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnBeginDrag(PointerEventData&) override { Add("beginDrag"); }
  void OnDrag(PointerEventData& e) override { Add("drag@" + Under(e)); }
  void OnEndDrag(PointerEventData& e) override { Add("endDrag@" + Under(e)); }
  void OnDrop(PointerEventData&) override { Add("drop"); }

 private:
  static std::string Under(const PointerEventData& e) {
    return e.pointerCurrentRaycast ? e.pointerCurrentRaycast->name : "none";
  }
  void Add(const std::string& what) { log_->push_back(gameObject()->name + ":" + what); }
  std::vector<std::string>* log_;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    canvas = Canvas::Create("Canvas")->gameObject();
  }
  void TearDown() override { Input::Reset(); }

  // One frame with these pointer samples fed before it.
  void Down(Vector2 p) { fftest::Down(world, p); }
  void Move(Vector2 p) { fftest::Move(world, p); }
  void Up(Vector2 p) { fftest::Up(world, p); }
  template <class F>
  void Frame(F feed) {
    fftest::FrameWith(world, feed);
  }

  World world;
  GameObject* canvas = nullptr;
  std::vector<std::string> log;
};

TEST_F(UiTest, RaycastPicksTheTopmostTargetInPaintOrder) {
  GameObject* back = Element(canvas, "Back", {0, 0, 1080, 1920});
  GameObject* panel = Element(back, "Panel", {100, 100, 400, 400});
  Element(panel, "Child", {50, 50, 100, 100});  // screen 150..250
  GameObject* label = Element(panel, "Label", {0, 0, 400, 100});
  label->GetComponent<UIImage>()->raycastTarget = false;
  GameObject* hidden = Element(back, "Hidden", {600, 100, 200, 200});
  hidden->SetActive(false);
  GameObject* off = Element(back, "Disabled", {600, 400, 200, 200});
  off->GetComponent<UIImage>()->SetEnabled(false);
  // Made later in the scene but painted first: a lower sort order sits below.
  GameObject* under = Canvas::Create("Under", -5)->gameObject();
  Element(under, "UnderBox", {700, 1500, 100, 100});
  // Made earlier... painted later: the higher sort order is on top of everything.
  GameObject* over = Canvas::Create("Over", 10)->gameObject();
  Element(over, "Top", {120, 120, 20, 20});
  Step(world);

  struct Case {
    Vector2 at;
    const char* expect;
  } cases[] = {
      {{200, 200}, "Child"},     // child is painted after its parent
      {{120, 420}, "Panel"},
      {{300, 120}, "Panel"},     // the label above does not catch the pointer
      {{130, 130}, "Top"},       // higher canvas wins
      {{700, 200}, "Back"},      // inactive element ignored
      {{700, 500}, "Back"},      // disabled graphic ignored
      {{750, 1550}, "Back"},     // lower canvas is below the full-screen back
      {{-10, 100}, nullptr},     // off screen
  };
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  for (const Case& c : cases) {
    GameObject* hit = es->Raycast(c.at);
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    if (!c.expect) {
      EXPECT_EQ(hit, nullptr);
    } else {
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->name, c.expect);
    }
  }
}

TEST_F(UiTest, DragSendsBeginDragEndToTheDraggedObjectAndCrossingsToBoth) {
  GameObject* a = Element(canvas, "A", {100, 100, 200, 200});
  GameObject* b = Element(canvas, "B", {600, 100, 200, 200});
  a->AddComponent<Recorder>(&log);
  b->AddComponent<Recorder>(&log);
  Step(world);

  Down({200, 200});
  Move({205, 200});  // under the drag threshold: nothing yet
  Move({300, 200});
  Move({700, 200});
  Up({700, 200});

  std::vector<std::string> expected = {
      "A:enter", "A:down",                      // press
      "A:beginDrag", "A:drag@A",                // moved past the threshold
      "A:exit", "B:enter", "A:drag@B",          // crossed into B, still dragging A
      "A:up", "B:drop", "A:endDrag@B",          // release over B: no click
  };
  EXPECT_EQ(log, expected);
  EXPECT_EQ(EventSystem::current()->dragging(), nullptr);
}

// A bag item: follows the finger while dragged and lets the pointer through to what lies under
// it, writing down what that is.
class Carried : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  explicit Carried(std::vector<std::string>* log) : log_(log) {}
  void Awake() override { group_ = gameObject()->AddComponent<CanvasGroup>(); }
  void OnBeginDrag(PointerEventData&) override { group_->blocksRaycasts = false; }
  void OnDrag(PointerEventData& e) override {
    gameObject()->GetComponent<RectTransform>()->SetScreenPosition(e.position);
    log_->push_back("drag@" + Under(e));
  }
  void OnEndDrag(PointerEventData& e) override {
    log_->push_back("endDrag@" + Under(e));
    group_->blocksRaycasts = true;
  }

 private:
  static std::string Under(const PointerEventData& e) {
    return e.pointerCurrentRaycast ? e.pointerCurrentRaycast->name : "none";
  }
  std::vector<std::string>* log_;
  CanvasGroup* group_ = nullptr;
};

TEST_F(UiTest, ADraggedViewLetsTheDropSeeTheSlotUnderIt) {
  Element(canvas, "Bag", {0, 900, 1080, 800});
  Element(canvas, "SlotA", {100, 1000, 200, 200});
  GameObject* to = Element(canvas, "SlotB", {600, 1000, 200, 200});
  to->AddComponent<Recorder>(&log);
  // Painted above both slots, as a lifted item is.
  GameObject* item = Element(canvas, "Item", {110, 1010, 180, 180});
  item->AddComponent<Carried>(&log);
  Step(world);
  auto nameAt = [](Vector2 p) -> std::string {
    GameObject* g = EventSystem::current()->Raycast(p);
    return g ? g->name : "none";
  };
  ASSERT_EQ(nameAt({200, 1100}), "Item");

  Down({200, 1100});
  for (float x = 220; x <= 700; x += 40) Move({x, 1100});
  Up({700, 1100});

  // The item is under the pointer all along, yet every drag event sees past it: the slot it
  // left, the bag between, then the slot it is dropped on, which gets the drop.
  std::vector<std::string> expected(3, "drag@SlotA");
  expected.insert(expected.end(), 7, "drag@Bag");
  expected.push_back("SlotB:enter");
  expected.insert(expected.end(), 3, "drag@SlotB");
  expected.push_back("SlotB:drop");
  expected.push_back("endDrag@SlotB");
  EXPECT_EQ(log, expected);
  EXPECT_EQ(item->GetComponent<RectTransform>()->ScreenPosition(), (Vector2{700, 1100}));
  // Dropped: it catches the pointer again.
  EXPECT_EQ(nameAt({700, 1100}), "Item");
}

TEST_F(UiTest, ClickOnlyWhenReleasedOverThePressedObjectWithoutDrag) {
  GameObject* a = Element(canvas, "A", {100, 100, 200, 200});
  GameObject* b = Element(canvas, "B", {600, 100, 200, 200});
  a->AddComponent<Recorder>(&log);
  b->AddComponent<Recorder>(&log);
  Step(world);

  // Press and release in one frame, moved a little: a click.
  Frame([] {
    Input::FeedPointerDown({150, 150});
    Input::FeedPointerUp({152, 151});
  });
  EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "A:down", "A:up", "A:click"}));

  // Released over another object: no click (and no drag: the pointer jumped without moving).
  log.clear();
  Down({150, 150});
  Up({700, 150});
  EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:up", "A:exit", "B:enter"}));

  // Dragged away and back before the release: no click either.
  log.clear();
  Down({700, 150});
  Move({760, 150});
  Move({700, 150});
  Up({700, 150});
  EXPECT_EQ(log, (std::vector<std::string>{"B:down", "B:beginDrag", "B:drag@B", "B:drag@B", "B:up", "B:drop",
                                           "B:endDrag@B"}));
}

TEST_F(UiTest, ButtonsClickOnlyWhenInteractable) {
  GameObject* go = Element(canvas, "Buy", {100, 1500, 400, 200});
  auto* button = go->AddComponent<Button>();
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  // A label on the button does not take the click away from it.
  auto* label = world.CreateObject("Label", go);
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<UIText>()->text = "Buy";
  Step(world);

  auto tap = [&](Vector2 p) {
    Frame([&] {
      Input::FeedPointerDown(p);
      Input::FeedPointerUp(p);
    });
  };
  tap({300, 1600});
  EXPECT_EQ(clicks, 1);

  button->interactable = false;
  tap({300, 1600});
  EXPECT_EQ(clicks, 1);
  Step(world);  // the tint follows the state after the frame's updates
  EXPECT_EQ(go->GetComponent<UIImage>()->stateTint, button->disabledTint);

  button->interactable = true;
  auto* group = canvas->AddComponent<CanvasGroup>();
  group->interactable = false;  // a whole panel switched off
  tap({300, 1600});
  EXPECT_EQ(clicks, 1);

  group->interactable = true;
  tap({300, 1600});
  EXPECT_EQ(clicks, 2);
}

TEST(InputTest, TouchDetectorTracksTheCurrentTouch) {
  Input::Reset();
  Input::BeginFrame(0.016f);
  Input::FeedPointerDown({100, 200});
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_FLOAT_EQ(Input::CurrentTouch().duration, 0);

  Input::BeginFrame(0.02f);
  Input::FeedPointerMove({130, 240});
  EXPECT_FALSE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());
  const Input::Touch& t = Input::CurrentTouch();
  EXPECT_TRUE(t.active);
  EXPECT_FLOAT_EQ(t.duration, 0.02f);
  EXPECT_EQ(t.start, (Vector2{100, 200}));
  EXPECT_FLOAT_EQ(t.Distance(), 50);

  Input::BeginFrame(0.02f);
  Input::FeedPointerUp({130, 240});
  Input::FeedKeyDown("F11");
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_TRUE(Input::GetKeyDown("F11"));
  Input::BeginFrame(0.02f);
  EXPECT_FALSE(Input::GetKeyDown("F11"));
  EXPECT_TRUE(Input::GetKey("F11"));
  EXPECT_FALSE(Input::CurrentTouch().active);
  Input::Reset();
}

}  // namespace
