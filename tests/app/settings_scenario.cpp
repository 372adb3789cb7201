// The settings and the first-run hint played through the game's controls by name, headless:
// every choice made in the settings is there again at the next start, and the hint teaches the
// merge and the purchase once, or goes at a press of its skip button, for good.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// Both runs share one data folder, so what the first run saves is the only thing that can carry
// the choices into the second. The first run is checked through its saved values, the second
// through the words its controls show.
TEST(SettingsScenario, EveryChoiceSurvivesARestart) {
  test::TempDir dir;
  auto first = test::RunGame(dir,
                             "until MergeUI 4\ntap settingsBtn\nuntil Settings 1\nframes 20\n"
                             "tap Settings/panel/music/down\ntap Settings/panel/music/down\n"
                             "tap Settings/panel/sound/down\ntap Settings/panel/sound/down\n"
                             "tap Settings/panel/sound/down\ntap Settings/panel/sound/down\n"
                             "tap Settings/panel/sound/down\n"
                             "tap Settings/panel/batterySaver/switch\ntap Settings/panel/fullscreen/switch\n"
                             "tap Settings/panel/colourBlind/switch\ntap Settings/panel/largerText/switch\n"
                             "frames 2\nprefs\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Lines out = first.OutLines();
  // The taps and waits print nothing; the one line comes from prefs. The count is asserted, not
  // just expected, because the indexing below would otherwise read past the end.
  ASSERT_EQ(out.size(), 1u) << first.out;
  auto saved = test::Saved(out[0]);
  // Both volumes start at 100 and each press of down takes off 10: two presses leave 80 here, five
  // leave 50 for the sound.
  EXPECT_EQ(saved["MusicVolume"], 80);
  EXPECT_EQ(saved["SoundVolume"], 50);
  EXPECT_EQ(saved["BatterySaver"], 1) << "the host keeps the switch the game changed";
  EXPECT_EQ(saved["Fullscreen"], 1);
  EXPECT_EQ(saved["ColourBlind"], 1);
  EXPECT_EQ(saved["LargerText"], 1);

  // The labels are read before anything is tapped, so they show what was loaded at the start.
  // Fullscreen is tapped only after its label is read, which is why it reads On in out[3] and yet
  // 0 in the saved values of out[6].
  auto again = test::RunGame(dir,
                             "until MergeUI 4\ntap settingsBtn\nuntil Settings 1\nframes 20\n"
                             "text Settings/panel/music/value\ntext Settings/panel/sound/value\n"
                             "text Settings/panel/batterySaver/switch/label\ntext Settings/panel/fullscreen/switch/label\n"
                             "text Settings/panel/colourBlind/switch/label\ntext Settings/panel/largerText/switch/label\n"
                             "tap Settings/panel/fullscreen/switch\nframes 2\nprefs\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  out = again.OutLines();
  ASSERT_EQ(out.size(), 7u) << again.out;
  EXPECT_EQ(out[0], "80%");
  EXPECT_EQ(out[1], "50%");
  for (int i = 2; i < 6; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], "On") << i;
  EXPECT_EQ(test::Saved(out[6])["Fullscreen"], 0) << "and off again";
}

TEST(SettingsScenario, TheHintTeachesTheMergeThenThePurchaseOnce) {
  test::TempDir dir;
  // The drag merges the starting pair and brings up the unlock popup, which has to be claimed
  // before the hand returns for the purchase. The first three queries ask for the hand alone, the
  // last for the whole hint.
  auto first = test::RunGame(dir,
                             "until MergeUI 4\nframes 5\nactive firstRunHint/hand\n"
                             "drag Slot0 Slot1\nuntil NewLock 1\nframes 15\nactive firstRunHint/hand\n"
                             "tap claimBtn\nseconds 0.6\nactive firstRunHint/hand\n"
                             "tap buyButton\nframes 2\nactive firstRunHint\nprefs\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Lines out = first.OutLines();
  ASSERT_EQ(out.size(), 5u) << first.out;
  EXPECT_EQ(out[0], "true") << "over the first pair";
  EXPECT_EQ(out[1], "false") << "waiting while the unlock popup is up";
  EXPECT_EQ(out[2], "true") << "over the buy button";
  EXPECT_EQ(out[3], "false") << "gone after the first purchase";
  // 2 is the saved value of a finished hint; a save written with it starts without one.
  EXPECT_EQ(test::Saved(out[4])["FirstRunHint"], 2);

  // This must reuse the same folder: a fresh one is a new player, who is shown the hint again.
  auto again = test::RunGame(dir, "until MergeUI 4\nframes 5\nactive firstRunHint\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.OutLines().size(), 1u) << again.out;
  EXPECT_EQ(again.OutLines()[0], "false") << "once per installation";
}

TEST(SettingsScenario, SkipEndsTheHintForGood) {
  test::TempDir dir;
  // No merge or purchase happens here, so the skip alone has to bring the saved value to 2.
  auto first = test::RunGame(dir, "until MergeUI 4\nframes 5\ntap skipBtn\nframes 2\nactive firstRunHint\nprefs\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  Lines out = first.OutLines();
  ASSERT_EQ(out.size(), 2u) << first.out;
  EXPECT_EQ(out[0], "false");
  EXPECT_EQ(test::Saved(out[1])["FirstRunHint"], 2);
  auto again = test::RunGame(dir, "until MergeUI 4\nframes 5\nactive firstRunHint\ntext Slot1\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.OutLines().size(), 2u) << again.out;
  EXPECT_EQ(again.OutLines()[0], "false");
  // The slot still holds its level 1 ship; had the press merged the pair as a drag does, it would
  // read 2 or stand empty.
  EXPECT_EQ(again.OutLines()[1], "1") << "the skip merged nothing";
}

}  // namespace
}  // namespace ff
