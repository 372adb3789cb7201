// Coins and gems fly from a gain to their counter on the top bar: the balance and the save
// change at once, the counter's number ticks up as the icons land and ends on the true total.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/ui/gain_flight.h"
#include "platform/app.h"
#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

using Script::UI::GainFlights;
using Script::UI::Purse;

// Each test calls Build() first, since flights_ is null until then. Headless mode is off here
// because a headless counter shows the settled total at once, which would leave no ticking to
// observe.
class GainFlightTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    videos_.Install();
    // The headless flag is static on ff::App, so it outlives the fixture. The value found here
    // goes back in TearDown, or later tests in the same process would run with the changed mode.
    wasHeadless_ = ff::App::Headless();
    ff::App::SetHeadless(false);
  }
  void TearDown() override {
    ff::App::SetHeadless(wasHeadless_);
    ScreenTest::TearDown();
  }
  void Build() {
    BuildScreen();
    UIx::authoring::RegisterMergePopups(*views_);
    flights_ = parts_.flights;
    ASSERT_TRUE(flights_);
    ASSERT_EQ(hudUi_->flights.Get(), flights_);
  }
  // Shows a registered popup and runs one frame before handing back its script. Null means no
  // popup of that name is registered, so Build() has to come first.
  template <class T>
  T* Open(const char* name) {
    ff::Popup* popup = views_->GetPopup(name);
    if (!popup) return nullptr;
    popup->Show(true);
    Frame();
    return popup->gameObject()->GetComponent<T>();
  }
  ff::GameObject* In(const char* popup, const char* part) {
    return world_->FindObject(std::string(popup) + "/" + part);
  }
  std::string Text(const char* name) { return Find(name)->GetComponent<ff::UIText>()->text; }
  // The icons in the air now.
  std::vector<ff::GameObject*> Airborne() const {
    std::vector<ff::GameObject*> out;
    // An icon counts as flying while its pool object is active. The result keeps pool order, which
    // lets a test follow one icon by its index.
    for (int i = 0; i < flights_->PoolSize(); ++i)
      if (ff::GameObject* go = flights_->PoolIcon(i); go && go->activeSelf()) out.push_back(go);
    return out;
  }
  // Claims the return reward (money) or the unlock popup's gems with its button.
  ff::GameObject* Claim(Purse purse, int64_t amount) {
    if (purse == Purse::money) {
      auto* p = Open<Popups::OfflineRewardPopup>("OfflineReward");
      p->ShowReturnReward(amount);
      ff::GameObject* button = In("OfflineReward", "claimBtn");
      button->GetComponent<ff::Button>()->Click();
      return button;
    }
    auto* p = Open<Popups::NewLockPopup>("NewLock");
    // Set after Open() has shown the popup and run its frame, so the click pays this amount. No
    // frame runs after the click either, so the caller finds the icons still at the button.
    p->gem = static_cast<int32_t>(amount);
    ff::GameObject* button = In("NewLock", "claimBtn");
    button->GetComponent<ff::Button>()->Click();
    return button;
  }

  GainFlights* flights_ = nullptr;
  bool wasHeadless_ = false;
};

// One claim to play through: the balance before it, the gain, the number of icons expected in the
// air, and the HUD objects that hold the purse's number and icon.
struct FlightCase {
  const char* name;
  Purse purse;
  int64_t before;
  int64_t amount;
  int icons;
  const char* counter;
  const char* counterIcon;
};

class Flights : public GainFlightTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(Flights, AClaimFliesIconsToTheCounterWhichTicksUpToTheTrueTotal) {
  const FlightCase& c = GetParam();
  Build();
  if (c.purse == Purse::money)
    GameManager::Money = c.before;
  else
    GameManager::Gem = static_cast<int32_t>(c.before);
  // Brings the text to the starting balance, so that whatever changes afterwards comes from the
  // claim.
  hudUi_->UpdateUI();
  ASSERT_EQ(Text(c.counter), std::to_string(c.before));

  ff::GameObject* button = Claim(c.purse, c.amount);
  const int64_t total = c.before + c.amount;
  // The rules are not kept waiting: the balance and the save have the gain at once.
  EXPECT_EQ(c.purse == Purse::money ? GameManager::Money : GameManager::Gem, total);
  if (c.purse == Purse::money)
    EXPECT_EQ(SaveManager::GetString("Money"), std::to_string(total));
  else
    EXPECT_EQ(SaveManager::GetInt("Gem"), total);
  EXPECT_EQ(Text(c.counter), std::to_string(c.before)) << "nothing has landed yet";

  std::vector<ff::GameObject*> icons = Airborne();
  ASSERT_EQ(static_cast<int>(icons.size()), c.icons);
  EXPECT_EQ(flights_->Flying(c.purse), c.icons);
  for (ff::GameObject* icon : icons)
    EXPECT_LT((Centre(icon) - Centre(button)).Magnitude(), 1.f) << "they burst from the button pressed";

  const ff::Vector2 home = Centre(Find(c.counterIcon));
  std::vector<ff::Vector2> last(icons.size());
  // Seconds from the claim to each icon's landing, with -1 while it is still in the air.
  std::vector<double> landedAt(icons.size(), -1);
  std::vector<int64_t> shown{c.before};
  bool bumped = false;
  double t = 0;
  // The 1.5 s cap ends the loop if an icon never lands; the Flying() check after it then fails.
  while (t < 1.5 && flights_->Flying() > 0) {
    // Positions are read before the frame because a landed icon is inactive afterwards. The last
    // one kept is therefore a frame short of the landing, which is why the distance check below
    // allows 40 px.
    for (size_t i = 0; i < icons.size(); ++i)
      if (landedAt[i] < 0) last[i] = Centre(icons[i]);
    Frame();
    t += kDt;
    for (size_t i = 0; i < icons.size(); ++i)
      if (landedAt[i] < 0 && !icons[i]->activeSelf()) landedAt[i] = t;
    shown.push_back(std::stoll(Text(c.counter)));
    if (flights_->Flying() > 0) {
      EXPECT_NE(Text(c.counter), std::to_string(total)) << "ticking until the last lands";
    }
    // The bump comes and goes, so one frame with the scale above 1.05 is enough.
    bumped |= Find(c.counterIcon)->transform.localScale.x > 1.05f;
  }
  EXPECT_EQ(flights_->Flying(), 0);
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_LT((last[i] - home).Magnitude(), 40.f) << "icon " << i << " ends at the counter";
    EXPECT_GE(landedAt[i], 0.55) << "icon " << i;
    EXPECT_LE(landedAt[i], 0.95) << "icon " << i;
  }
  // Compares the first and last icons in pool order, so it also expects the later icon to land
  // later.
  EXPECT_GT(landedAt.back() - landedAt.front(), 0.2) << "the landings are staggered";
  for (size_t i = 1; i < shown.size(); ++i) ASSERT_GE(shown[i], shown[i - 1]) << "frame " << i;
  EXPECT_EQ(shown.back(), total);
  EXPECT_EQ(Text(c.counter), std::to_string(total));
  // A small gain has few values to show. Three gems on top of 7 can give 7, 8, 9 and 10, so min(6,
  // 3 + 1) asks for 4 distinct numbers; gains of 5 or more must show at least 6.
  EXPECT_GE(std::set<int64_t>(shown.begin(), shown.end()).size(), std::min<size_t>(6, static_cast<size_t>(c.amount) + 1))
      << "it ticks, it does not jump";
  EXPECT_TRUE(bumped) << "the counter's icon bumps as icons land";
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Find(c.counterIcon)->transform.localScale.x, 1.f);
  EXPECT_TRUE(Airborne().empty());
}

INSTANTIATE_TEST_SUITE_P(Purses, Flights,
                         ::testing::Values(FlightCase{"money", Purse::money, 50, 700, GainFlights::kMoneyIcons,
                                                      "moneyText", "moneyIcon"},
                                           FlightCase{"gems", Purse::gem, 7, 500, GainFlights::kGemIcons, "gemText",
                                                      "gemIcon"},
                                           FlightCase{"three gems, three icons", Purse::gem, 7, 3, 3, "gemText",
                                                      "gemIcon"}),
                         [](const auto& info) {
                           // GoogleTest accepts no spaces or punctuation in a parameter's name, so
                           // "three gems, three icons" becomes "threegemsthreeicons". The cast is
                           // there because isalnum is undefined for negative char values.
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                           return n;
                         });

TEST_F(GainFlightTest, ASaleDuringAFlightEndsAtTheSum) {
  Build();
  ShowBag({1});
  GameManager::Money = 50;
  hudUi_->UpdateUI();
  Claim(Purse::money, 700);
  // Shorter than the 0.55 s the claim test sets as the earliest landing, so the drag starts with
  // the first gain still in flight.
  Seconds(0.4f);
  std::vector<int64_t> shown{std::stoll(Text("moneyText"))};
  Drag(SlotCentre(0), Centre(Find("Trash")));  // sells for 100
  shown.push_back(std::stoll(Text("moneyText")));
  EXPECT_EQ(GameManager::Money, 850);
  EXPECT_GT(flights_->Flying(), GainFlights::kMoneyIcons / 2) << "the sale's coins join those still flying";
  for (double t = 0; t < 1.2; t += kDt) {
    Frame();
    shown.push_back(std::stoll(Text("moneyText")));
  }
  // Monotonic, and in ticks: a frame's step is a small share of the gains (a coin lost from the
  // flight, or the first gain dropped by the second, shows as a jump).
  for (size_t i = 1; i < shown.size(); ++i) {
    ASSERT_GE(shown[i], shown[i - 1]) << "frame " << i;
    // The two gains add up to 700 + 100 = 800, so one step may be at most 160. The 700 arriving in
    // one go would break this.
    ASSERT_LE(shown[i] - shown[i - 1], 800 / 5) << "frame " << i;
  }
  EXPECT_EQ(Text("moneyText"), "850");
  EXPECT_EQ(flights_->Owed(Purse::money), 0);
}

TEST_F(GainFlightTest, IncomeDuringAFlightShowsAtOnce) {
  Build();
  GameManager::Money = 50;
  hudUi_->UpdateUI();
  Claim(Purse::money, 700);
  Seconds(0.2f);
  const int64_t before = std::stoll(Text("moneyText"));
  // Added to the balance without a flight, so no icon has to land before it shows. No frame runs
  // between the two readings, which makes the difference exactly 9; the end is 50 + 700 + 9 = 759.
  GameManager::Money += 9;  // a cell's payout
  hudUi_->UpdateUI();
  EXPECT_EQ(std::stoll(Text("moneyText")), before + 9);
  Seconds(1);
  EXPECT_EQ(Text("moneyText"), "759");
}

TEST_F(GainFlightTest, ManyGainsReuseThePool) {
  Build();
  std::vector<ff::GameObject*> pool;
  for (int i = 0; i < flights_->PoolSize(); ++i) pool.push_back(flights_->PoolIcon(i));
  // Counted before the first gain, so an icon created later would show up as an extra child.
  const size_t children = Find("gainFlights")->ChildCount();
  GameManager::Money = 0;
  for (int gain = 0; gain < 40; ++gain) {
    GameManager::Money += 10;
    flights_->Fly(Purse::money, 10, {540, 900});
    if (gain % 3 == 0) {
      GameManager::Gem += 4;
      flights_->Fly(Purse::gem, 4, {300, 900});
    }
    EXPECT_LE(flights_->Flying(), GainFlights::kPoolSize);
    // Most waits of 0.1 s are shorter than a flight, so gains overlap and compete for icons. Every
    // fifth gain waits a full second, which lets the air clear before the pool is used again.
    Seconds(gain % 5 == 0 ? 1.0f : 0.1f);
  }
  EXPECT_EQ(flights_->PoolSize(), GainFlights::kPoolSize);
  EXPECT_EQ(Find("gainFlights")->ChildCount(), children) << "no icon made after the pool";
  for (int i = 0; i < flights_->PoolSize(); ++i) EXPECT_EQ(flights_->PoolIcon(i), pool[static_cast<size_t>(i)]);
  Seconds(1);
  EXPECT_EQ(Text("moneyText"), "400");
  // Compared with the balance and not a fixed number, because this test never sets the starting
  // gems.
  EXPECT_EQ(flights_->Shown(Purse::gem), GameManager::Gem);
}

TEST_F(GainFlightTest, AGainWhileTheCountersAreHiddenFliesFromTheCentreAtTheirReturn) {
  Build();
  GameManager::Money = 50;
  hudUi_->UpdateUI();
  auto* view = parts_.view;
  view->Hide(true);
  GameManager::Money += 300;  // a run's reward, paid in the rush
  Script::UI::FlyGain(Purse::money, 300, nullptr);
  EXPECT_EQ(flights_->Shown(Purse::money), 50);
  // Longer than a whole flight. Had the icons set off while hidden, they would have landed by now
  // and the counter would not still read 50 on return.
  Seconds(2);
  EXPECT_EQ(flights_->Flying(), 0) << "nothing flies while hidden";
  view->Show(true);
  EXPECT_EQ(Text("moneyText"), "50");
  std::vector<ff::GameObject*> icons = Airborne();
  ASSERT_EQ(static_cast<int>(icons.size()), GainFlights::kMoneyIcons);
  const ff::Vector2 centre = Centre(Find("gainFlights"));
  // No frame has run since Show(), so the icons are still where they start. With no source object
  // given, that is the centre of the flight layer.
  for (ff::GameObject* icon : icons) EXPECT_LT((Centre(icon) - centre).Magnitude(), 1.f);
  Seconds(1);
  EXPECT_EQ(Text("moneyText"), "350");
}

TEST_F(GainFlightTest, LeavingTheScreenMidFlightLandsEverything) {
  Build();
  GameManager::Money = 50;
  hudUi_->UpdateUI();
  Claim(Purse::money, 700);
  Seconds(0.3f);
  // Hiding settles a flight already under way, unlike a gain made while hidden, which waits for
  // the return. Showing the view again must not replay it.
  parts_.view->Hide(true);
  EXPECT_TRUE(Airborne().empty());
  EXPECT_EQ(flights_->Owed(Purse::money), 0);
  parts_.view->Show(true);
  EXPECT_EQ(Text("moneyText"), "750");
  EXPECT_TRUE(Airborne().empty());
}

TEST_F(GainFlightTest, HeadlessPlayShowsTheSettledNumberWhileTheIconsFly) {
  Build();
  GameManager::Money = 50;
  hudUi_->UpdateUI();
  // Switched on after the counter has been set to 50, so the jump to 750 comes from the claim
  // itself, with no frame run in between.
  ff::App::SetHeadless(true);
  Claim(Purse::money, 700);
  EXPECT_EQ(Text("moneyText"), "750");
  EXPECT_EQ(static_cast<int>(Airborne().size()), GainFlights::kMoneyIcons);
  Frame();
  EXPECT_EQ(Text("moneyText"), "750");
}

}  // namespace
}  // namespace fftest
