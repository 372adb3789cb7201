// The rush HUD: the finger and the keys turned into move vectors, the show and hide of its
// view, the counters with their floating numbers and record burst, the stage's progress, and
// the pool of floating numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/graphics.h"
#include "tests/rush/ship/hud_fixture.h"
#include "tests/support/alloc_count.h"

namespace fftest {
namespace {

// The tolerance for summed moves, in world units. At the 50 px per unit these tests use it is a
// twentieth of a pixel, so it absorbs float rounding but not a lost or doubled step.
constexpr float kNear = 1e-3f;

// ---- touch control ----

class TouchTest : public HudTest {
 protected:
  // The order matters: the view is shown and a run with its ship exists before control starts, and
  // the recorder comes last, so the tests begin with a HUD that already takes the finger. moved_
  // then sums the vectors sent and moves_ counts them.
  void SetUp() override {
    HudTest::SetUp();
    BuildHud();
    ShowRush();
    StartRun();
    StartControl();
    RecordMoves();
  }
};

// One entry of a scripted gesture, played in order by the test below. Still lets a frame pass
// without a pointer event and ignores `at`; that is how a script holds the finger past the 0.03 s
// threshold.
struct Step {
  enum Kind { Down, Move, Up, Still } kind;
  ff::Vector2 at{};
};

// Each case gives the sum of the vectors sent and how many were sent. In the fourth, the finger
// goes from x 200 to 300, 250 and 350, a net 150 px or 3 units, and 3 x 1.4 is 4.2; y returns to
// 1500, so its parts cancel. Screen y grows downwards while the lane's y grows upwards, so 1500 to
// 1400 gives +2.8.
TEST_F(TouchTest, TheShipFollowsTheFingersMovementTimesTheGain) {
  // 50 px is one world unit; the ship gets 1.4 times what the finger moved.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    ff::Vector3 moved;
    int moves;
  } cases[] = {
      {"a tap shorter than 0.03 s", {{Step::Down, {540, 1500}}, {Step::Up, {540, 1500}}}, {0, 0, 0}, 0},
      {"a finger held where it landed",
       {{Step::Down, {540, 1500}}, {Step::Still}, {Step::Still}, {Step::Still}, {Step::Up, {540, 1500}}},
       {0, 0, 0},
       0},
      {"100 px to the right, 2 units",
       {{Step::Down, {400, 1500}}, {Step::Still}, {Step::Still}, {Step::Move, {500, 1500}}, {Step::Up, {500, 1500}}},
       {2.8f, 0, 0},
       1},
      {"the movement since the last step, wherever the finger landed",
       {{Step::Down, {200, 1500}},
        {Step::Still},
        {Step::Still},
        {Step::Move, {300, 1400}},
        {Step::Move, {250, 1450}},
        {Step::Move, {350, 1500}}},
       {4.2f, 0, 0},
       3},
      {"what moved in the first 0.03 s comes with the first move sent",
       {{Step::Down, {400, 1500}}, {Step::Move, {450, 1500}}, {Step::Move, {500, 1500}}},
       {2.8f, 0, 0},
       1},
      {"up the screen is up the lane",
       {{Step::Down, {540, 1500}}, {Step::Still}, {Step::Still}, {Step::Move, {540, 1400}}},
       {0, 2.8f, 0},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    moved_ = {};
    moves_ = 0;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Down: Down(s.at); break;
        case Step::Move: Move(s.at); break;
        case Step::Up: Up(s.at); break;
        case Step::Still: Frame(); break;
      }
    }
    // Some scripts end with the finger still down. It is lifted where it is, so that the lift adds
    // no movement and the next case starts with a touch of its own. The frames after it would
    // expose a move sent late.
    if (ff::Input::GetPointer()) Up(ff::Input::PointerPosition());
    Frames(3);
    EXPECT_NEAR(moved_.x, c.moved.x, kNear);
    EXPECT_NEAR(moved_.y, c.moved.y, kNear);
    EXPECT_EQ(moved_.z, 0.f);
    EXPECT_EQ(moves_, c.moves);
  }
}

// onMove follows the touch itself and not the moves sent: it is set on the first frame, before the
// 0.03 s threshold has passed, and cleared by the lift even when no move went out.
TEST_F(TouchTest, TheShipIsMovingWhileTheFingerIsDown) {
  EXPECT_FALSE(shipCtrl_->onMove);
  Down({540, 1500});
  EXPECT_TRUE(shipCtrl_->onMove);
  Frame();
  EXPECT_TRUE(shipCtrl_->onMove) << "held";
  Up({540, 1500});
  EXPECT_FALSE(shipCtrl_->onMove);
  EXPECT_EQ(moves_, 0) << "a tap of two frames sends no move";
}

// Starting control has to take the finger's present position as its reference. In the first case
// the finger went from 200 to 900 beforehand; measured from 200, the 50 px step would count as 750
// px, 15 units, and send 21 instead of 1.4. In the second, the last point seen under control is
// 900, which would send the ship 7 units to the left.
TEST_F(TouchTest, AFingerAlreadyDownWhenControlStartsCountsFromWhereItIs) {
  struct Case {
    const char* name;
    std::function<void()> before;  // what happens before control starts
  } cases[] = {
      {"put down and dragged before the ship's first frame",
       [this] {
         hud_->UnRegisterPlayer();
         Down({200, 1500});
         Frames(3);
         Move({900, 1500});
       }},
      {"held through the end of the last run and moved during the fade",
       [this] {
         Down({200, 1500});
         Frames(3);
         Move({900, 1500});
         hud_->UnRegisterPlayer();  // the run ends with the finger down
         Move({300, 1500});
         Move({600, 1400});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A case leaves its finger down, so it is lifted before the next one. Control is then started
    // afresh, because the second case needs a HUD that is following the finger before the run
    // ends.
    if (ff::Input::GetPointer()) Up(ff::Input::PointerPosition());
    StartControl();
    c.before();
    // Cleared after before() and not ahead of it: the second case drags the finger while control
    // is still on, and that move must not count.
    moved_ = {};
    moves_ = 0;
    StartControl();
    EXPECT_TRUE(shipCtrl_->onMove) << "the finger is down";
    Move(ff::Input::PointerPosition() + ff::Vector2{50, 0});
    EXPECT_NEAR(moved_.x, 1.4f, kNear) << "one unit of finger, not the way from a stale point";
    EXPECT_NEAR(moved_.y, 0, kNear);
    EXPECT_EQ(moves_, 1);
  }
}

// The HUD can lose its ship in two ways: it is told, or the ship's object is destroyed with nobody
// telling it. CanCtrl() must turn false in both, and at once, since it is checked here before
// another frame runs.
TEST_F(TouchTest, WithoutAShipNothingMoves) {
  struct Case {
    const char* name;
    std::function<void()> stop;
  } cases[] = {
      {"the run's end", [this] { hud_->UnRegisterPlayer(); }},
      {"the ship destroyed with its run", [this] { world_->DestroyImmediate(game_); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun();
    Frame();  // the ship's first frame: it registers with the HUD
    StartControl();
    c.stop();
    EXPECT_FALSE(hud_->CanCtrl());
    moved_ = {};
    moves_ = 0;
    // Both inputs are tried, a finger held past the threshold and then dragged 400 px, and a key
    // held for several frames, because either could reach the receivers without the other.
    Down({200, 1500});
    Frames(3);
    Move({600, 1500});
    KeyDown("Right");
    Frames(5);
    KeyUp("Right");
    Up({600, 1500});
    EXPECT_EQ(moves_, 0);
  }
}

// Two keys at right angles give a unit vector, 0.7071 on each axis, so a diagonal is no faster
// than a straight line. Opposite keys cancel out: the ship does not count as moving and no zero
// move is sent.
TEST_F(TouchTest, ArrowKeysAndADMoveTheShipThroughTheSameVector) {
  const float speed = hud_->keySpeed;
  struct Case {
    std::vector<const char*> keys;
    ff::Vector2 direction;
  } cases[] = {
      {{"Right"}, {1, 0}},
      {{"D"}, {1, 0}},
      {{"Left"}, {-1, 0}},
      {{"A"}, {-1, 0}},
      {{"Up"}, {0, 1}},
      {{"Down"}, {0, -1}},
      {{"Right", "Up"}, {0.70710678f, 0.70710678f}},
      {{"Left", "Right"}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.front() + std::string(c.keys.size() > 1 ? "+" : "") + (c.keys.size() > 1 ? c.keys[1] : ""));
    moved_ = {};
    moves_ = 0;
    // Feeding the keys straight to the input puts both keys of a pair down before the same frame.
    // The 30 frames that follow then give exactly 30 moves, the number checked at the end.
    for (const char* k : c.keys) ff::Input::FeedKeyDown(k);
    Frames(30);
    const bool moving = c.direction.x != 0 || c.direction.y != 0;
    EXPECT_EQ(shipCtrl_->onMove, moving);
    for (const char* k : c.keys) ff::Input::FeedKeyUp(k);
    Frame();
    EXPECT_FALSE(shipCtrl_->onMove) << "keys up, no finger";
    // The ship goes keySpeed units a second, after the gain.
    EXPECT_NEAR(moved_.x, c.direction.x * speed * kDt * 30, 0.01f);
    EXPECT_NEAR(moved_.y, c.direction.y * speed * kDt * 30, 0.01f);
    EXPECT_EQ(moves_, moving ? 30 : 0);
  }
}

// onMove has two sources, the finger and the keys. Letting go of one must not clear it while the
// other still holds the ship.
TEST_F(TouchTest, ReleasingAKeyKeepsTheShipMovingWhileTheFingerIsDown) {
  Down({540, 1500});
  KeyDown("Left");
  KeyUp("Left");
  EXPECT_TRUE(shipCtrl_->onMove) << "the finger still holds it";
  Up({540, 1500});
  EXPECT_FALSE(shipCtrl_->onMove);
}

// The recorder is the sole receiver at the start, so removing it leaves the list empty. From there
// the test covers an empty list, a list changed while a move is being sent, and the removal of an
// id that was never given out.
TEST_F(TouchTest, MoveReceiversComeAndGoSafely) {
  hud_->RemoveMouseAction(receiver_);
  EXPECT_FALSE(hud_->HasMouseAction());
  hud_->OnMouseAction({1, 1, 1});  // nobody listens: dropped
  EXPECT_EQ(moves_, 0);

  // A receiver that removes itself and adds another during a move: neither call disturbs the
  // move being sent, the new one hears the next move.
  int first = 0, second = 0;
  // Declared ahead of the call because the receiver needs its own id, which exists once
  // AddMouseAction has returned. The lambda holds it by reference and reads it when the move
  // arrives.
  int firstId = 0;
  firstId = hud_->AddMouseAction([&](ff::Vector3) {
    ++first;
    hud_->RemoveMouseAction(firstId);
    hud_->AddMouseAction([&](ff::Vector3 v) {
      ++second;
      EXPECT_EQ(v.z, 0.f) << "depth never moves";
    });
  });
  // The depth of 5 is there to be dropped: the second receiver checks that z reaches it as 0. It
  // was added during this move, so it hears nothing until the next one.
  hud_->OnMouseAction({1, 0, 5});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  hud_->OnMouseAction({1, 0, 5});
  EXPECT_EQ(first, 1) << "removed";
  EXPECT_EQ(second, 1);
  hud_->RemoveMouseAction(12345);  // unknown: nothing
  EXPECT_TRUE(hud_->HasMouseAction());
}

// ---- the view's show and hide ----

class ShowTest : public HudTest {};

// Endless, stage, endless: the third show proves that a stage leaves nothing behind in the endless
// top bar. Bar, marker and play mode are spoiled before each show, so that the checks fail if the
// show does not set them itself.
TEST_F(ShowTest, EachShowStartsTheMusicAndTheTopBarOfTheRun) {
  BuildHud();
  SaveManager::Save(4, "GameLv");
  EXPECT_TRUE(std::find(audio_.calls.begin(), audio_.calls.end(), "loop Rush BGM") == audio_.calls.end())
      << "authored hidden: nothing runs before the first show";
  for (bool stage : {false, true, false}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    // Left over from a run before.
    hud_->progressBar->fillAmount = 0.6f;
    hud_->tipObj->transform.localPosition = hud_->tipOriPos + ff::Vector3{300, 0, 0};
    // Drops the \"stop\" of the previous round's hide, so that the comparison below also catches
    // music started twice by one show.
    audio_.calls.clear();
    gm_->playMode = UIType::merge;
    ShowRush(stage);
    EXPECT_EQ(audio_.calls, std::vector<std::string>{"loop Rush BGM"});
    EXPECT_EQ(gm_->playMode, UIType::rush);
    EXPECT_EQ(hud_->topUIStage->activeSelf(), stage);
    EXPECT_EQ(hud_->topUIRush->activeSelf(), !stage);
    EXPECT_EQ(hud_->progressBar->fillAmount, 0.f);
    EXPECT_EQ(hud_->tipObj->transform.localPosition, hud_->tipOriPos);
    EXPECT_EQ(hud_->stageText->text, "Stage 4");
    EXPECT_TRUE(Find("RushUI/dragHint")->activeSelf());
    parts_.view->Hide(true);
    EXPECT_EQ(audio_.calls.back(), "stop") << "the hide stops the music";
  }
}

// The three frames carry the finger past the touch threshold without moving it, which shows that
// the hint waits for a real move and not for a touch.
TEST_F(ShowTest, TheFirstMoveOfARunPutsTheHintAway) {
  BuildHud();
  ShowRush();
  StartRun();
  StartControl();
  ff::GameObject* hint = Find("RushUI/dragHint");
  Down({400, 1500});
  Frames(3);
  EXPECT_TRUE(hint->activeSelf()) << "a finger that has not moved yet";
  Move({450, 1500});
  EXPECT_FALSE(hint->activeSelf());
}

// Neither case sends a move, so the hint can go for no other reason than the run's end. The second
// round also needs the show to bring back the hint that the first one put away.
TEST_F(ShowTest, TheHintGoesWithTheRun) {
  BuildHud();
  struct Case {
    const char* name;
    std::function<void()> end;
  } cases[] = {
      {"the ship's shield is spent", [this] { shipCtrl_->isDead = true; }},
      {"the run is over", [this] { hud_->UnRegisterPlayer(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowRush();
    StartRun();
    StartControl();
    Frame();
    ff::GameObject* hint = Find("RushUI/dragHint");
    ASSERT_TRUE(hint && hint->activeSelf()) << "no move yet";
    c.end();
    Frame();
    EXPECT_FALSE(hint->activeSelf());
    parts_.view->Hide(true);
  }
}

// ---- counters ----

class CounterTest : public HudTest {
 protected:
  // The view is left hidden, so that each test can set the best and choose between endless and
  // stage before showing it.
  void SetUp() override {
    HudTest::SetUp();
    BuildHud();
  }
  // A row passes the ship: the manager's count goes up and the view manager refreshes the HUD.
  void Pass(int32_t row) {
    rush_->rowPass = row;
    rush_->UpdateUI();
  }
  bool Shown(const ff::Ref<ff::UIText>& t) const { return t->gameObject()->activeSelf(); }
};

// The second number and the burst follow different rules. A row at or above the best sends up two
// numbers, but the burst belongs to the row that equals it: 10 against 10 has it, while 11 against
// 10 and 1 against 0 do not. Below the best, 3 against 10 sends one number and leaves the best
// counter showing.
TEST_F(CounterTest, EndlessRowsShowAsFloatingNumbersOverTheCounters) {
  struct Case {
    const char* name;
    int32_t best;
    int32_t row;
    int flying;          // numbers sent up by the row
    bool bestHidden;     // the best counter hides under its number
    bool record;         // the new-record burst
    const char* newAfter;  // the counters once the numbers have landed
    const char* oldAfter;
  } cases[] = {
      {"the first row of the first run ever", 0, 1, 2, true, false, "1", "1"},
      {"the row that ties the best", 10, 10, 2, true, true, "10", "10"},
      {"the row after the tie", 10, 11, 2, true, false, "11", "11"},
      {"a row below the best", 10, 3, 1, false, false, "3", "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The best is set before the view is shown and the counters are refreshed, since the old
    // counter takes its text from it. The row count goes back to 0 because the case before left
    // its own.
    rush_->SetTopRowPass(c.best);
    ShowRush();
    rush_->rowPass = 0;
    hud_->UpdateText();  // the start of a run
    EXPECT_EQ(hud_->newPass->text, "0");
    EXPECT_EQ(hud_->oldPass->text, std::to_string(c.best));
    Pass(c.row);
    const auto flying = Flying();
    ASSERT_EQ(static_cast<int>(flying.size()), c.flying);
    for (ff::GameObject* e : flying) EXPECT_EQ(TextOf(e), std::to_string(c.row));
    // One number over each counter it stands for (the pool hands them out in any order).
    auto over = [&](const ff::Ref<ff::UIText>& counter) {
      const ff::Vector2 want = Centre(counter->gameObject());
      int n = 0;
      for (ff::GameObject* e : flying) {
        const ff::Vector2 at = Centre(e);
        n += std::abs(at.x - want.x) < 0.5f && std::abs(at.y - want.y) < 0.5f;
      }
      return n;
    };
    EXPECT_EQ(over(hud_->newPass), 1);
    EXPECT_EQ(over(hud_->oldPass), c.flying == 2 ? 1 : 0);
    EXPECT_FALSE(Shown(hud_->newPass));
    EXPECT_EQ(Shown(hud_->oldPass), !c.bestHidden);
    EXPECT_EQ(hud_->newPassEffect->activeSelf(), c.record);
    if (c.record) {
      const ff::Vector2 burst = Centre(hud_->newPassEffect.Get()), panel = Centre(hud_->oldPass->gameObject()->parent());
      EXPECT_NEAR(burst.x, panel.x, 0.5f);
      EXPECT_NEAR(burst.y, panel.y, 0.5f);
      EXPECT_EQ(hud_->newPassEffect->transform.Position().z, hud_->oldPass->gameObject()->parent()->transform.Position().z - 10);
      int playing = 0;
      for (ff::GameObject* ch : hud_->newPassEffect->children())
        if (auto* ps = ch->GetComponent<ff::ParticleEffect>()) playing += ps->IsPlaying();
      EXPECT_EQ(playing, 2) << "every spark of the burst";
    }
    EndNumbers();
    EXPECT_TRUE(Flying().empty());
    EXPECT_TRUE(Shown(hud_->newPass));
    EXPECT_TRUE(Shown(hud_->oldPass));
    EXPECT_EQ(hud_->newPass->text, c.newAfter);
    EXPECT_EQ(hud_->oldPass->text, c.oldAfter);
    parts_.view->Hide(true);
  }
}

// The marker is placed from the fill the bar had before the refresh. After row 1 that fill was 0,
// so the marker stays put; after row 2 it was 1/57, and 800/57 is about 14 units of travel.
TEST_F(CounterTest, AStageShowsItsProgressWithTheMarkerARowBehind) {
  ShowRush(true);
  rush_->rushDistance = 57;
  hud_->newPass->text = "untouched";
  const ff::Vector3 start = hud_->tipOriPos;
  Pass(1);
  EXPECT_FLOAT_EQ(hud_->progressBar->fillAmount, 1.f / 57.f);
  EXPECT_EQ(hud_->tipObj->transform.localPosition, start) << "the marker still at its start";
  Pass(2);
  EXPECT_FLOAT_EQ(hud_->progressBar->fillAmount, 2.f / 57.f);
  EXPECT_NEAR(hud_->tipObj->transform.localPosition.x, start.x + 800.f / 57.f, 1e-3f);
  EXPECT_EQ(hud_->tipObj->transform.localPosition.y, start.y);
  EXPECT_TRUE(Flying().empty()) << "no floating numbers in a stage";
  hud_->UpdateText();
  EXPECT_EQ(hud_->newPass->text, "untouched") << "the counters are the endless rush's";
  // The marker's whole travel is the bar's width: a full bar puts it over the bar's end.
  rush_->rowPass = 57;
  // Row 57 is passed twice because of that lag: the first call fills the bar, and the second moves
  // the marker to the full bar's end.
  Pass(57);
  Pass(57);
  const ff::Rect bar = hud_->progressBar->gameObject()->GetComponent<ff::RectTransform>()->ScreenRect();
  EXPECT_NEAR(Centre(hud_->tipObj.Get()).x, bar.x + bar.w, 0.5f);
  rush_->rushDistance = 0;
  Pass(58);
  EXPECT_FLOAT_EQ(hud_->progressBar->fillAmount, 1.f) << "no stage length, no change";
}

// With a best of 30, rows 1 to 35 warm up the single number, the tie with its burst, and the rows
// beyond it. Rows 36 to 80 then repeat the two-number path, and the allocation count must not
// change.
TEST_F(CounterTest, PassingRowsAllocatesNothingOnceWarm) {
  rush_->SetTopRowPass(30);
  ShowRush();
  auto passRows = [&](int32_t from, int32_t to) {
    for (int32_t row = from; row <= to; ++row) {
      Pass(row);
      Frames(40);  // a row about every 0.7 s: at most two numbers in flight at once
    }
  };
  passRows(1, 35);  // below, at and above the best: every path has run
  const long before = AllocationCount();
  passRows(36, 80);
  EXPECT_EQ(AllocationCount() - before, 0);
  EXPECT_EQ(hud_->newPass->text, "80");
}

// ---- the pool of floating numbers ----

class PoolTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    BuildHud();
    ShowRush();
  }
  // The pool as a list, front first.
  std::vector<ff::GameObject*> Pooled() {
    // Reads the queue without taking anything out, so the pool is unchanged by looking at it. A
    // number destroyed while still queued would show up here as null.
    std::vector<ff::GameObject*> out;
    for (size_t i = 0; i < hud_->textEffectPool.size(); ++i) out.push_back(hud_->textEffectPool.at(i).Get());
    return out;
  }
};

// The set is needed because a count of five would also hold for one number queued five times.
TEST_F(PoolTest, FiveIdleNumbersAreMadeAtCreation) {
  EXPECT_EQ(hud_->textEffectPool.size(), 5u);
  EXPECT_EQ(Numbers(), 5);
  EXPECT_TRUE(Flying().empty());
  std::set<ff::GameObject*> distinct;
  for (ff::GameObject* e : Pooled()) {
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(e->parent(), hud_->gameObject()) << "children of the HUD";
    distinct.insert(e);
  }
  EXPECT_EQ(distinct.size(), 5u);
}

// Five are idle, so eight requests empty the pool and make three. All eight return when their
// clips end, and the hide cuts the pool back to five.
TEST_F(PoolTest, EightInFlightMakeThreeMoreAndTheHideTrimsThemAgain) {
  std::vector<ff::GameObject*> got;
  for (int i = 0; i < 8; ++i) got.push_back(hud_->GetTextEffect());
  EXPECT_EQ(Numbers(), 8) << "three new ones";
  EXPECT_EQ(hud_->textEffectPool.size(), 0u);
  EXPECT_EQ(std::set<ff::GameObject*>(got.begin(), got.end()).size(), 8u);
  EndNumbers();
  EXPECT_EQ(hud_->textEffectPool.size(), 8u) << "every one came back";
  parts_.view->Hide(true);
  // Out of the pool before being destroyed: nothing in it is dead or on its way out.
  EXPECT_EQ(hud_->textEffectPool.size(), 5u);
  for (ff::GameObject* e : Pooled()) {
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->destroyPending());
  }
  // Destruction is deferred: the three trimmed numbers leave the pool at the hide but are counted
  // as gone after this frame.
  Frame();
  EXPECT_EQ(Numbers(), 5) << "three destroyed";
  ShowRush();
  std::vector<ff::GameObject*> again;
  for (int i = 0; i < 5; ++i) again.push_back(hud_->GetTextEffect());
  EXPECT_EQ(Numbers(), 5) << "five idle ones served, none made";
  for (ff::GameObject* e : again) EXPECT_TRUE(e && e->activeSelf());
}

// A number queued twice would be handed to two rows at once, and the second would overwrite the
// first. The cases cover the clip ending twice and the clip and the hide both returning it, in
// either order.
TEST_F(PoolTest, ANumberReturnsOncePerShowing) {
  ff::GameObject* e = hud_->GetTextEffect();
  ASSERT_TRUE(e);
  auto* fx = e->GetComponent<Rush::TextEffect>();
  ASSERT_TRUE(fx);
  struct Case {
    const char* name;
    std::function<void()> handBack;
  } cases[] = {
      {"its clip's end called twice", [&] { fx->CallOperation("AnimEnd"), fx->CallOperation("AnimEnd"); }},
      {"handed back by its clip and by the hide", [&] {
         fx->AnimEnd();
         parts_.view->Hide(true);
         ShowRush();
       }},
      {"handed back by the hide, then its clip's end", [&] {
         parts_.view->Hide(true);
         fx->AnimEnd();
         ShowRush();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.handBack();
    EXPECT_EQ(hud_->textEffectPool.size(), 5u);
    const auto pooled = Pooled();
    EXPECT_EQ(std::count(pooled.begin(), pooled.end(), e), 1) << "queued once";
    // Emptying the pool serves five different numbers.
    std::set<ff::GameObject*> served;
    for (int i = 0; i < 5; ++i) served.insert(hud_->GetTextEffect());
    EXPECT_EQ(served.size(), 5u);
    EXPECT_EQ(Numbers(), 5);
    // Refills the pool and takes one number out again, so that the next case also starts with one
    // in flight. It may be a different object; the cases hold e and fx by reference and so act on
    // the new one.
    for (ff::GameObject* s : served) hud_->AddTextEffect(s);
    e = hud_->GetTextEffect();
    fx = e->GetComponent<Rush::TextEffect>();
  }
}

// The size is changed by hand to stand for a number altered while in flight. The return has to
// restore 100, or the next row served by this number would start with the wrong size.
TEST_F(PoolTest, AReturnedNumberIsIdleWithItsFontSizeBack) {
  ff::GameObject* e = hud_->GetTextEffect();
  auto* text = e->GetComponentInChildren<ff::UIText>(true);
  text->fontSize = 63;
  e->GetComponent<Rush::TextEffect>()->AnimEnd();
  EXPECT_FALSE(e->activeSelf());
  EXPECT_EQ(text->fontSize, 100.f);
  EXPECT_EQ(hud_->textEffectPool.size(), 5u);
}

// Row 6 against a best of 2 hides both counters under their numbers. The clips are never run to
// their end here, so the hide alone must return the numbers, show the counters again and leave the
// new one at its final value.
TEST_F(PoolTest, NumbersCutOffByTheHideComeBackAndTheCountersWithThem) {
  rush_->SetTopRowPass(2);
  rush_->rowPass = 6;
  rush_->UpdateUI();  // a new best: two numbers, both counters hidden
  ASSERT_EQ(Flying().size(), 2u);
  ASSERT_FALSE(hud_->newPass->gameObject()->activeSelf());
  parts_.view->Hide(true);
  EXPECT_TRUE(Flying().empty());
  EXPECT_EQ(hud_->textEffectPool.size(), 5u);
  EXPECT_TRUE(hud_->newPass->gameObject()->activeSelf());
  EXPECT_TRUE(hud_->oldPass->gameObject()->activeSelf());
  EXPECT_EQ(hud_->newPass->text, "6");
}

}  // namespace
}  // namespace fftest

namespace fftest {
namespace {

// The view manager's rush HUD is the one the run finds: the run's ship, at its first frame,
// becomes the HUD's player and sends its moves to the ship without the scene telling the HUD;
// the run's end lets go of it, and a disabled ship takes no more moves.
TEST_F(TouchTest, TheViewManagersHudTakesTheRunsShipAtItsFirstFrameAndLetsGoAtTheEnd) {
  hud_->UnRegisterPlayer();  // the fixture's run is told by hand; this one is not
  ASSERT_EQ(Rush::RushUI::Current(), hud_);
  StartRun();
  EXPECT_FALSE(hud_->CanCtrl()) << "nothing before the ship's first frame";
  Frames(2);
  EXPECT_TRUE(hud_->CanCtrl()) << "the ship registered itself with the view manager's HUD";
  EXPECT_EQ(hud_->player.Get(), ship_);
  // Read after the ship has registered, as the base for both checks. One unit sent through the HUD
  // becomes 1.4 after the gain, and two frames are given for the ship to arrive.
  const ff::Vector3 at = ship_->transform.Position();
  hud_->OnMouseAction({1, 0, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(ship_->transform.Position().x, at.x + Rush::RushUI::kTouchGain) << "its MoveToPoint takes the moves";
  // The HUD still has its player here; it is the ship that must stop listening. Its x therefore
  // stays one gain from the base, where a second accepted move would make it two.
  shipCtrl_->SetEnabled(false);
  hud_->OnMouseAction({1, 0, 0});
  Frames(2);
  EXPECT_FLOAT_EQ(ship_->transform.Position().x, at.x + Rush::RushUI::kTouchGain) << "a disabled ship takes no more";
  // The run ends through the manager with the ship already disabled, so letting go must not depend
  // on the ship being enabled. Both the control and the HUD's reference to the ship are checked.
  rush_->GameOver();
  EXPECT_FALSE(hud_->CanCtrl()) << "the run's end lets go";
  EXPECT_FALSE(hud_->player);
}

}  // namespace
}  // namespace fftest
