// The mode cycle played through the buttons: merge -> fade -> rush -> fade -> merge, with the
// stand-in rush view's way back; money and the turntable run only in the merge mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/game_run.h"

namespace ff {
namespace {

using test::Lines;

TEST(ModesScenario, MergeFadeRushFadeMergeWithNoMoneyOrTurntableOutsideMerge) {
  for (const char* button : {"startRushBtn", "startRushStage"}) {
    test::TempDir dir;
    auto r = test::RunGame(dir,
                           std::string("until MergeUI 4\ntext stageText\ntap ") + button +
                               "\n"
                               // Covered by the fade, then the rush view; the ship display is away.
                               "active StartUI\nsounds\nuntil RushUI 1\nactive MergeUI\nactive ShipRender\n"
                               "seconds 0.7\nactive StartUI\n"
                               // Ten seconds in the rush: two payouts' time.
                               "seconds 10\ntap backButton\nactive StartUI\nuntil MergeUI 1\nactive RushUI\n"
                               "active ShipRender\ntext moneyText\n"
                               // Back in the merge mode, the bag pays again within its interval.
                               "seconds 5.5\ntext moneyText\nprefs\n");
    ASSERT_EQ(r.exitCode, 0) << button << "\n" << r.err;
    Lines out = r.OutLines();
    ASSERT_EQ(out.size(), 12u) << button << "\n" << r.out;
    EXPECT_EQ(out[0], "Start Game Lv1");
    EXPECT_EQ(out[1], "true") << button << ": the fade covers the switch";
    EXPECT_EQ(test::Count(test::Sounds(out[2]), "Start Game"), 1) << button;
    EXPECT_EQ(out[3], "false") << button << ": the merge view has gone";
    EXPECT_EQ(out[4], "false") << button << ": no turntable in the rush";
    EXPECT_EQ(out[5], "false") << button << ": the fade uncovers the rush";
    EXPECT_EQ(out[6], "true") << button << ": the way back fades too";
    EXPECT_EQ(out[7], "false") << button;
    EXPECT_EQ(out[8], "true") << button;
    EXPECT_EQ(out[9], "200") << button << ": nothing paid during the rush or the fades";
    EXPECT_EQ(out[10], "250") << button << ": two level-1 items paid 25 each";
    EXPECT_EQ(test::Saved(out[11])["RushPlayTime"], 1) << "no run was counted by the stand-in";
    EXPECT_NE(r.err.find(R"("name":"Level Start")"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("number : Count   rank : 1"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace ff
