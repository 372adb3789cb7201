// The settings behind the gear of the merge HUD, and the first-run hint: what each control of
// the popup changes, and where the hand points until the player has merged and bought once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/game_settings.h"
#include "core/save_keys.h"
#include "merge/ui/first_run_hint.h"
#include "merge/ui/settings_popup.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "tests/merge/ui/screen_fixture.h"

namespace fftest {
namespace {

using Script::GameSettings;
using Hint = UIx::FirstRunHint;
namespace keys = Script::keys;

// Gives "<no text>" for a null object or one without a text, so a control that is missing from the
// popup shows up as a failed string comparison instead of a crash.
std::string TextOf(ff::GameObject* go) {
  auto* t = go ? go->GetComponentInChildren<ff::UIText>(true) : nullptr;
  return t ? t->text : "<no text>";
}

// OpenSettings may only run after BuildScreen, because it works on views_ and parts_. It returns
// null when the popup did not appear, which is why its callers assert on the result before they go
// on.
class SettingsTest : public ScreenTest {
 protected:
  // The screen with the merge popups registered, and the settings opened by the gear.
  Popups::SettingsPopup* OpenSettings() {
    // The popups have to be registered before the gear is tapped, or there would be no "Settings"
    // to open and find.
    UIx::authoring::RegisterMergePopups(*views_);
    Tap(parts_.settingsButton->gameObject());
    Seconds(0.5f);
    ff::GameObject* popup = Find("Settings");
    return popup ? popup->GetComponent<Popups::SettingsPopup>() : nullptr;
  }
  // Row("music", "down") looks up "Settings/panel/music/down". The path begins at the popup
  // itself, so it resolves only once OpenSettings has run.
  ff::GameObject* Row(std::string_view row, std::string_view control) {
    return Find(std::string("Settings/panel/") + std::string(row) + "/" + std::string(control));
  }
  Hint* HintOf() const { return parts_.hint; }
};

TEST_F(SettingsTest, TheGearOpensTheSettingsAndTheLevelsStepByTen) {
  BuildScreen();
  Popups::SettingsPopup* popup = OpenSettings();
  ASSERT_TRUE(popup);
  EXPECT_EQ(TextOf(Row("music", "value")), "100%");
  // Three steps of ten: 100, 90, 80, 70. The text shows a percentage while the audio layer takes a
  // fraction, hence "70%" here and 0.7 below.
  for (int i = 0; i < 3; ++i) Tap(Row("music", "down"));
  EXPECT_EQ(TextOf(Row("music", "value")), "70%");
  EXPECT_FLOAT_EQ(ff::Audio::MusicVolume(), 0.7f);
  EXPECT_FLOAT_EQ(ff::Audio::SoundVolume(), 1.f) << "the music alone";
  Tap(Row("sound", "up"));
  EXPECT_EQ(TextOf(Row("sound", "value")), "100%") << "no level past 100";
  // Ten presses bring the level from 100 to 0; the last two check that it stops there instead of
  // going negative.
  for (int i = 0; i < 12; ++i) Tap(Row("sound", "down"));
  EXPECT_EQ(TextOf(Row("sound", "value")), "0%");
  EXPECT_FLOAT_EQ(ff::Audio::SoundVolume(), 0.f);
  // The save holds whole percents, 70 and not 0.7.
  EXPECT_EQ(SaveManager::GetInt(keys::MusicVolume), 70);
  EXPECT_EQ(SaveManager::GetInt(keys::SoundVolume), 0);
  Tap(Find("Settings/panel/closeBtn"));
  Seconds(0.5f);
  EXPECT_EQ(views_->ShownPopupCount(), 0);
}

TEST_F(SettingsTest, EachSwitchTakesEffectAtOnceAndShowsItsState) {
  BuildScreen();
  // The text and its size are taken before any switch is touched, so moneySize is the normal size
  // that the largerText case multiplies and the last check returns to.
  auto* money = parts_.hud->moneyText.Get();
  const float moneySize = money->fontSize;
  struct Case {
    const char* row;
    // Reads the effect itself, not the switch's caption, so a switch that only changed its own
    // text would fail. For colourBlind both the live setting and the saved value must agree.
    std::function<bool()> inForce;
  } cases[] = {
      {"batterySaver", [] { return ff::App::BatterySaver(); }},
      {"fullscreen", [] { return ff::App::Fullscreen(); }},
      {"colourBlind", [] { return GameSettings::ColourBlind() && SaveManager::GetInt(keys::ColourBlind) == 1; }},
      {"largerText", [&] { return money->fontSize == moneySize * GameSettings::kLargerText; }},
  };
  ASSERT_TRUE(OpenSettings());
  // Nothing is switched back in this loop: after it all four settings are on together, which the
  // checks on the popup's own label need. The second loop then turns them off one by one.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.inForce()) << c.row;
    EXPECT_EQ(TextOf(Row(c.row, "switch")), "Off") << c.row;
    Tap(Row(c.row, "switch"));
    EXPECT_TRUE(c.inForce()) << c.row;
    EXPECT_EQ(TextOf(Row(c.row, "switch")), "On") << c.row;
  }
  EXPECT_GT(TextOf(Row("largerText", "label")).size(), 0u);
  // 52 is the label's size before scaling.
  EXPECT_FLOAT_EQ(Row("largerText", "label")->GetComponent<ff::UIText>()->fontSize, 52 * GameSettings::kLargerText)
      << "the popup's own texts too";
  for (const Case& c : cases) {
    Tap(Row(c.row, "switch"));
    EXPECT_FALSE(c.inForce()) << c.row << ": off again";
  }
  // The inForce check in the loop would accept any size other than the enlarged one; this one
  // demands the original size back.
  EXPECT_FLOAT_EQ(money->fontSize, moneySize);
}

// ---- the first-run hint ----

TEST_F(SettingsTest, TheHandDragsOverTheFirstPairThenPointsAtBuyThenGoes) {
  BuildScreen();
  // One number per slot, 0 for an empty one: level 1 lies in slots 0 and 3, and a single level 3
  // in slot 2.
  ShowBag({1, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  Frame();
  Hint* hint = HintOf();
  ASSERT_TRUE(hint);
  ASSERT_TRUE(hint->Showing());
  EXPECT_EQ(hint->PairFrom(), 0);
  EXPECT_EQ(hint->PairTo(), 3) << "the two level-1 items, not the lone level 3";
  ff::GameObject* hand = hint->hand.Get();
  // The hand travels from the first to the second and rests there.
  Seconds(Hint::kDragSeconds + 0.1f);
  const ff::Vector2 rest = Centre(hand);
  EXPECT_NEAR(rest.x, SlotCentre(3).x, 2);
  // Screen y grows downwards, so a larger y means the hand's centre lies lower than the item's.
  EXPECT_GT(rest.y, SlotCentre(3).y) << "the fingertip on the item, the hand below it";

  Drag(SlotCentre(0), SlotCentre(3));
  Frame();
  // The merge alone moves the hint on, and the new stage is saved at once as 1; the purchase below
  // saves 2.
  EXPECT_EQ(Hint::CurrentStage(), Hint::Stage::Buy);
  EXPECT_EQ(SaveManager::GetInt(keys::FirstRunHint), 1);
  ASSERT_TRUE(hint->Showing());
  const ff::Rect buy = parts_.hud->buyButton->gameObject()->GetComponent<ff::RectTransform>()->ScreenRect();
  // The fingertip is taken as 60 px above the centre of the hand, so that point is tested against
  // the button, not the centre.
  EXPECT_TRUE(buy.Contains({Centre(hand).x, Centre(hand).y - 60})) << "the fingertip on the buy button";

  // Enough money for the purchase to go through, since it is the purchase that ends the hint.
  GameManager::Money = 1000;
  Tap(parts_.hud->buyButton->gameObject());
  Frame();
  EXPECT_EQ(Hint::CurrentStage(), Hint::Stage::Done);
  EXPECT_EQ(SaveManager::GetInt(keys::FirstRunHint), 2);
  EXPECT_FALSE(hint->gameObject()->activeSelf());
}

TEST_F(SettingsTest, APressAwayFromTheHintOrOnSkipEndsItAndStillReachesTheGame) {
  struct Case {
    const char* what;
    // A function and not a stored point: every case builds a new screen, and the position can be
    // asked for only once that screen exists.
    std::function<ff::Vector2()> at;
    bool ends;
    bool buys;  // the press reached the buy button beneath
  } cases[] = {
      {"the skip button", [this] { return Centre(HintOf()->skipButton->gameObject()); }, true, false},
      {"an empty cell", [this] { return SlotCentre(7); }, true, false},
      {"the buy button", [this] { return Centre(parts_.hud->buyButton->gameObject()); }, true, true},
      {"one of the pair", [this] { return SlotCentre(1); }, false, false},
  };
  for (const Case& c : cases) {
    Restart();
    ff::Prefs().DeleteAll();  // a new installation each time
    // No pointer state may carry over from the tap of the previous case.
    ff::Input::Reset();
    // With money at hand, a purchase that does not happen means that the press never reached the
    // button.
    GameManager::Money = 1000;
    BuildScreen();
    ShowBag({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Frame();
    ASSERT_TRUE(HintOf()->Showing()) << c.what;
    Tap(c.at());
    Frame();
    EXPECT_EQ(Hint::CurrentStage() == Hint::Stage::Done, c.ends) << c.what;
    EXPECT_EQ(HintOf()->Showing(), !c.ends) << c.what;
    // Slots 0 and 1 hold the pair, so a bought item lands in slot 2, the first empty one.
    EXPECT_EQ(Bag().itemList[2].item != nullptr, c.buys) << c.what;
  }
}

TEST_F(SettingsTest, TheHintShowsOncePerInstallation) {
  struct Case {
    const char* what;
    std::function<void()> before;
    bool shows;
  } cases[] = {
      {"a new installation", [] {}, true},
      {"the hint ended", [] { SaveManager::Save(2, keys::FirstRunHint.name); }, false},
      {"a saved stage the game never writes", [] { SaveManager::Save(7, keys::FirstRunHint.name); }, false},
      {"a player who merged before the hint", [] { SaveManager::Save(3, keys::TopLv.name); }, false},
  };
  for (const Case& c : cases) {
    Restart();
    ff::Prefs().DeleteAll();  // a new installation each time
    ff::Input::Reset();
    // Runs after the wipe, which would erase its value, and before BuildScreen, so that the screen
    // starts with the save already in place.
    c.before();
    BuildScreen();
    // A pair is there in every case, so a hint that stays away does so because of the save and not
    // for want of something to merge.
    ShowBag({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Frame();
    EXPECT_EQ(HintOf()->Showing(), c.shows) << c.what;
    EXPECT_EQ(HintOf()->gameObject()->activeSelf(), c.shows) << c.what;
  }
}

TEST_F(SettingsTest, TheHintWaitsWhileAPopupIsUpAndComesBackAfter) {
  BuildScreen();
  ShowBag({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  UIx::authoring::RegisterMergePopups(*views_);
  Frame();
  ASSERT_TRUE(HintOf()->Showing());
  popups_->OpenSettingsPopup();  // opened by the game, not by a press
  Frame();
  EXPECT_FALSE(HintOf()->Showing());
  // The hand is checked on its own as well, so that it cannot stay behind over the popup.
  EXPECT_FALSE(HintOf()->hand->activeSelf());
  Find("Settings")->GetComponent<Popups::SettingsPopup>()->Close();
  Seconds(0.6f);
  EXPECT_EQ(views_->ShownPopupCount(), 0);
  EXPECT_TRUE(HintOf()->Showing());
  // Being hidden by a popup does not count as ending the hint: the stage is still the first one.
  EXPECT_EQ(Hint::CurrentStage(), Hint::Stage::Merge);
}

}  // namespace
}  // namespace fftest
