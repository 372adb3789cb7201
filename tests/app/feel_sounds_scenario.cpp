// Every moment of play answered by its own sound, heard through the real binary: buying, selling,
// an unlock with its popup and its claim, the shop coming and going, the merge music, and the end
// of a run, lost (the ship explodes, then the loss) or won.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

// Where name was first played in sounds; sounds.size() when never.
size_t FirstAt(const std::vector<std::string>& sounds, const std::string& name) {
  return static_cast<size_t>(std::find(sounds.begin(), sounds.end(), name) - sounds.begin());
}

// The sounds a merge step added since the step before, each checked for its counts so far.
struct MergeStep {
  const char* script;  // the step, ending in `sounds`
  const char* what;
  std::vector<std::pair<const char*, int>> counts;  // every sound's count in the whole history so far
};

TEST(FeelSoundsScenario, EveryMergeActionPlaysItsOwnSound) {
  const MergeStep steps[] = {
      {"until MergeUI 4\nsounds\n", "the merge view shows",
       {{"Merge BGM", 1}, {"Buy", 0}, {"Sell", 0}, {"Popup Open", 0}}},
      {"tap buyButton\nsounds\n", "a purchase",
       {{"Buy", 1}, {"trash", 1}, {"Sell", 0}, {"Claim", 0}}},
      {"drag Slot2 Trash\nsounds\n", "a sale on the trash",
       {{"Sell", 1}, {"trash", 2}, {"Buy", 1}}},
      {"drag Slot0 Slot1\nuntil NewLock 1\nsounds\n", "a merge to a new level",
       {{"Merge Done", 1}, {"Unlock Fanfare", 1}, {"Popup Open", 1}, {"Claim", 0}, {"Gem", 0}, {"Popup Close", 0}}},
      {"frames 15\ntap claimBtn\nseconds 0.5\nsounds\n", "the unlock's claim",
       {{"Claim", 1}, {"Gem", 1}, {"Popup Close", 1}, {"Unlock Fanfare", 1}}},
      {"tap shopButton\nuntil WeaponShop 1\nseconds 0.5\nsounds\n", "the shop opening",
       {{"Popup Open", 2}, {"Popup Close", 1}, {"Unlock Fanfare", 1}}},
      {"tap closeBtn\nseconds 0.5\nsounds\n", "the shop closing",
       {{"Popup Open", 2}, {"Popup Close", 2}, {"Claim", 1}}},
  };
  std::string script;
  for (const auto& s : steps) script += s.script;
  test::TempDir dir;
  auto r = test::RunGame(dir, script);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), std::size(steps)) << r.out;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const auto sounds = test::Sounds(out[i]);
    for (const auto& [name, count] : steps[i].counts)
      EXPECT_EQ(test::Count(sounds, name), count) << steps[i].what << ": " << name << "\n" << out[i];
  }
  const auto last = test::Sounds(out.back());
  EXPECT_LT(FirstAt(last, "Unlock Fanfare"), FirstAt(last, "Claim")) << "the fanfare opens the unlock, the claim ends it";
  EXPECT_EQ(test::Count(last, "Win") + test::Count(last, "Lose") + test::Count(last, "Ship Explode"), 0)
      << "no run was played";
}

TEST(FeelSoundsScenario, ALostRunExplodesTheShipThenSoundsTheLossAndTheMergeMusicComesBack) {
  test::TempDir dir;
  auto r = test::RunGame(dir,
                         "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\nsounds\n"
                         "until calimBtn 80\nsounds\nseconds 1\ntap calimBtn\nuntil MergeUI 5\nseconds 0.5\nsounds\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 3u) << r.out;
  const auto during = test::Sounds(out[0]), end = test::Sounds(out[1]), back = test::Sounds(out[2]);
  EXPECT_EQ(test::Count(during, "Ship Explode"), 0) << "the ship is alive at the start";
  EXPECT_EQ(test::Count(end, "Ship Explode"), 1) << out[1];
  EXPECT_EQ(test::Count(end, "Lose"), 1) << out[1];
  EXPECT_EQ(test::Count(end, "Win"), 0) << out[1];
  EXPECT_LT(FirstAt(end, "Ship Explode"), FirstAt(end, "Lose")) << "the ship goes, then the loss";
  EXPECT_LT(FirstAt(end, "Lose"), FirstAt(end, "Popup Open")) << "the result popup comes after the loss";
  EXPECT_EQ(test::Count(back, "Claim"), 1) << "the result's claim";
  EXPECT_GE(test::Count(back, "Popup Close"), 1) << "the result popup went";
  EXPECT_EQ(test::Count(during, "Merge BGM"), 1) << "the merge music from the start";
  EXPECT_EQ(test::Count(during, "Rush BGM"), 1) << "the run has its own";
  // The history keeps the last 256 sounds: the run's contacts may have pushed out its start.
  std::vector<std::string> loops;
  for (const auto& s : back)
    if (s == "Merge BGM" || s == "Rush BGM") loops.push_back(s);
  ASSERT_GE(loops.size(), 2u) << out[2];
  EXPECT_EQ(loops[loops.size() - 2], "Rush BGM") << out[2];
  EXPECT_EQ(loops.back(), "Merge BGM") << "back in merge, its music again\n" << out[2];
}

TEST(FeelSoundsScenario, AClearedStageSoundsTheWinAndTheShipDoesNotExplode) {
  test::TempDir dir;
  test::WriteTopShipAtStageOne(dir);
  auto r = test::RunGame(dir, "until MergeUI 4\ntap startRushStage\nuntil RushUI 2\nuntil claimBtn 240\nsounds\n",
                         test::kNow, test::SureWinCourse(dir));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Lines out = r.OutLines();
  ASSERT_EQ(out.size(), 1u) << r.out;
  const auto sounds = test::Sounds(out[0]);
  EXPECT_EQ(test::Count(sounds, "Win"), 1) << out[0];
  EXPECT_EQ(test::Count(sounds, "Lose"), 0) << out[0];
  EXPECT_EQ(test::Count(sounds, "Ship Explode"), 0) << out[0];
  EXPECT_LT(FirstAt(sounds, "Win"), FirstAt(sounds, "Popup Open")) << "the win, then its popup";
}

}  // namespace
}  // namespace ff
