// A new item in a bag cell springs in: bought or merged, its view starts small and settles at
// exactly its full size; an exchange or a move of items already owned does not pop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

using PopInTest = ScreenTest;

// Reads x alone, which is enough while the pop runs; the settled checks compare all three axes.
float ScaleOf(UIx::ItemSlot* slot) { return slot->itemUI->gameObject()->transform.localScale.x; }

// Declared ahead because the two types need each other: a case's action takes a PopTable, and
// PopTable is parameterised by the case.
class PopTable;
struct PopCase {
  const char* name;
  std::vector<int> bag;
  std::function<void(PopTable&)> act;
  int popped;  // the cell that pops, -1 for none
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const PopCase& c, std::ostream* os) { *os << c.name; }

// The fixture's helpers are protected and the cases' actions are lambdas outside the class, so
// those they use are made public here.
class PopTable : public PopInTest, public ::testing::WithParamInterface<PopCase> {
 public:
  using PopInTest::Drag;
  using PopInTest::Find;
  using PopInTest::SlotCentre;
  using PopInTest::Tap;
};

TEST_P(PopTable, OnlyANewItemPops) {
  const PopCase& c = GetParam();
  BuildScreen();
  GameManager::Money = 1000;
  ShowBag(c.bag);
  c.act(*this);
  for (int i = 0; i < 12; ++i) {
    UIx::ItemSlot* slot = Slot(static_cast<size_t>(i));
    // Checked straight after the action, while the pop is still running. Going through all twelve
    // cells also catches a refresh that makes untouched items pop.
    if (i == c.popped) {
      EXPECT_TRUE(slot->itemUI->PoppingIn()) << i;
      EXPECT_LT(ScaleOf(slot), 1.0f) << "cell " << i << " starts small";
    } else {
      EXPECT_FALSE(slot->itemUI->PoppingIn()) << i;
      EXPECT_EQ(ScaleOf(slot), 1.0f) << "cell " << i;
    }
  }
  // A few frames past the pop's length, after which the scale must be exactly 1, with no remainder
  // from the curve.
  Seconds(UIx::ItemUI::kPopSeconds + 0.05f);
  for (size_t i = 0; i < 12; ++i) {
    EXPECT_FALSE(Slot(i)->itemUI->PoppingIn()) << i;
    EXPECT_EQ(Slot(i)->itemUI->gameObject()->transform.localScale, ff::Vector3(1, 1, 1)) << "cell " << i << " settled";
  }
}

// A purchase fills the first empty cell, here 2, and a merge pops the cell dropped on, here 1. The
// last case has money enough but no room, so nothing is added and nothing pops.
INSTANTIATE_TEST_SUITE_P(
    PopIn, PopTable,
    ::testing::Values(
        PopCase{"buy", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, [](PopTable& t) { t.Tap(t.Find("buyButton")); }, 2},
        PopCase{"merge", {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                [](PopTable& t) { t.Drag(t.SlotCentre(0), t.SlotCentre(1)); }, 1},
        PopCase{"exchange", {2, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0},
                [](PopTable& t) { t.Drag(t.SlotCentre(0), t.SlotCentre(3)); }, -1},
        PopCase{"move", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                [](PopTable& t) { t.Drag(t.SlotCentre(0), t.SlotCentre(10)); }, -1},
        PopCase{"buy_into_a_full_bag", {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6},
                [](PopTable& t) { t.Tap(t.Find("buyButton")); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopInTest, AnItemLiftedWhilePoppingIsLiftedAtItsFullSizeAndPutBackAtIt) {
  BuildScreen();
  GameManager::Money = 1000;
  ShowBag({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Tap(Find("buyButton"));
  ASSERT_TRUE(Slot(2)->itemUI->PoppingIn());
  // The lift has to end the pop first. If both set the scale, the item would be lifted at some
  // size between small and 1.2.
  Hold(SlotCentre(2), SlotCentre(7));
  EXPECT_FALSE(Slot(2)->itemUI->PoppingIn());
  EXPECT_FLOAT_EQ(ScaleOf(Slot(2)), 1.2f) << "the lift's own growth, from full size";
  Up(SlotCentre(7));
  Seconds(0.5f);
  EXPECT_EQ(Slot(7)->itemUI->gameObject()->transform.localScale, ff::Vector3(1, 1, 1));
  EXPECT_EQ(Slot(2)->itemUI->gameObject()->transform.localScale, ff::Vector3(1, 1, 1));
}

// The curve itself: small at the start, past full size on the way, exactly full at the end and after.
TEST(PopInScale, SpringsFromSmallPastFullSizeAndSettlesExactly) {
  constexpr float len = 0.25f;
  EXPECT_FLOAT_EQ(Script::UI::PopInScale(0, len), 0.3f);
  EXPECT_FLOAT_EQ(Script::UI::PopInScale(-1, len), 0.3f) << "before the start: the start";
  // Compared for strict equality, from the end itself onwards, because the item is left at this
  // value.
  for (float t : {len, len + 0.01f, 10.0f}) EXPECT_EQ(Script::UI::PopInScale(t, len), 1.0f) << t;
  EXPECT_EQ(Script::UI::PopInScale(0.1f, 0), 1.0f) << "no time: no pop";
  float peak = 0, previous = 0;  // it grows until its peak, past full size
  bool rising = true;
  for (int i = 0; i <= 100; ++i) {
    const float s = Script::UI::PopInScale(len * static_cast<float>(i) / 100.f, len);
    EXPECT_GE(s, 0.3f - 1e-6f);
    EXPECT_LT(s, 1.2f) << "a spring, not a jump";
    // Once the curve has dipped, rising stays false, so from then on each sample requires that the
    // peak has already passed 1.05. A dip on the way up fails here, while the fall back after the
    // overshoot is accepted.
    if (i > 0 && s < previous) rising = false;
    if (!rising && peak < 1.05f) ADD_FAILURE() << "it shrank at " << i << "% before passing full size";
    peak = std::max(peak, s);
    previous = s;
  }
  EXPECT_GT(peak, 1.05f) << "it overshoots full size";
}

}  // namespace
}  // namespace fftest
