/*
 * Holds the game's content files to two promises: the shipped set loads and keeps its balance and
 * screen rules, and a set with one fault is refused in one line that names the file and the field.
 * LoadContent fills a GameContent to inspect, while CheckContent gives a verdict and a message.
 * Tests that need other values copy shipped files into a temporary folder and change, replace or
 * remove one there, so the originals stay as they are. The refusal cases start from those copies,
 * so if the shipped content itself fails, look at that first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/game_content.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace Script::Merge;

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

TEST(ShippedContent, PassesTheCheck) {
  std::string error;
  EXPECT_TRUE(CheckContent(kShipped, &error)) << error;
}

TEST(ShippedContent, FitsThePhoneAndStaysWithinThirtyTwoBits) {
  GameContent c;
  std::string error;
  ASSERT_TRUE(LoadContent(kShipped, &c, &error)) << error;
  const size_t levels = c.levelTable->itemList.size();
  EXPECT_EQ(levels, 14u);
  // The shipped bag has 12 cells in rows of 4, so the remainder is 0 and the division below gives
  // exactly 3 rows, the most allowed. Without this check, integer division would hide a
  // part-filled row.
  EXPECT_EQ(c.bag->itemList.size() % static_cast<size_t>(c.bagColumns), 0u);
  EXPECT_LE(c.bagColumns, 4) << "cells of at least 48 dp across a portrait phone";
  EXPECT_LE(c.bag->itemList.size() / c.bagColumns, 3u) << "room above the grid for the ship display";
  EXPECT_EQ(c.lvBag->itemList.size(), levels);
  EXPECT_EQ(c.allItem->shipList.size(), levels);
  for (size_t i = 0; i < levels; ++i) {
    ItemData_SO& item = *c.levelTable->itemList[i].item;
    // Levels count from 1 and the list from 0, so entry 0 must hold level 1; in the bag file 0 is
    // left for an empty cell.
    EXPECT_EQ(item.itemLv, static_cast<int>(i + 1));
    EXPECT_EQ(item.shipData->shipLv, item.itemLv);
    // The braces refuse a narrowing conversion, so the sale value is widened and compared whole. A
    // figure cut to fewer bits on one side would no longer equal the other.
    EXPECT_EQ(int64_t{item.RecoverMoney()}, item.Expendmoney()) << "sale value of level " << i + 1;
    EXPECT_GT(item.GenerateMoney(), 0);
  }
}

// With the shipped 12 cells the pool must start with at least 13 labels: 12 payouts and one sale.
TEST(ShippedContent, TheScreensValuesServeAFullBag) {
  GameContent c;
  std::string error;
  ASSERT_TRUE(LoadContent(kShipped, &c, &error)) << error;
  // Every cell of a full bag can pay in one frame, and a sale shows its label too: the pool
  // made at start covers that without growing.
  EXPECT_GE(c.ui.effMinCount, static_cast<int32_t>(c.bag->itemList.size()) + 1);
  EXPECT_GT(c.ui.checkInterval, c.interval) << "a trim never takes labels a payout round is about to use";
  EXPECT_TRUE(c.ui.bagCanDrag);
  EXPECT_FALSE(c.ui.shopCanDrag) << "a shop row's drag scrolls the list";
  EXPECT_FALSE(c.ui.rowRvButtonShown) << "only the row one below the top offers a video";
  EXPECT_TRUE(c.ui.rowBuyButtonShown);
  EXPECT_LT(c.ui.newLockGem, 30) << "the video claim is worth watching";
  EXPECT_NE(c.ui.gemColor, c.ui.coinColor);
}

// Every field of merge_ui.json lands in its member, under the member's own name: values unlike
// the defaults, so a field read into the wrong member or not at all shows.
TEST(MergeUiContentFile, EveryFieldReachesItsMember) {
  // The loader wants all four files, so three are copied as shipped; merge_ui.json is left out
  // because the test writes its own.
  ff::test::TempDir dir;
  for (const char* f : {"levels.json", "bags.json", "economy.json"})
    std::filesystem::copy_file(kShipped + "/" + f, dir.File(f));
  // The double braces matter: a list made up of pairs that start with a text becomes a JSON
  // object, while {"sizeAmp", 1.5} alone would become a list of two. The four hud levels are 2, 5,
  // 3 and 1, all different, so a swap between them shows; the paired switches are opposites to the
  // same effect.
  const json doc = {
      {"trash", {{"sizeAmp", 1.5}}},
      {"hud",
       {{"checkInterval", 3.5}, {"effMinCount", 4}, {"buyMinLv", 2}, {"buyCheapLv", 5}, {"buyMoneyLv", 3},
        {"buyGemLv", 1}}},
      {"slots", {{"bagCanDrag", false}, {"shopCanDrag", true}}},
      {"newLock", {{"gem", 17}}},
      {"sign", {{"reward", 40}}},
      {"shopRow",
       {{"isNeedGem", true},
        {"needGem", 33},
        {"gemColor", {0.125, 0.25, 0.5, 1}},
        {"coinColor", {0.75, 0.5, 0.25, 1}},
        {"buyButtonShown", false},
        {"rvButtonShown", true}}}};
  std::ofstream(dir.File("merge_ui.json")) << doc.dump();
  GameContent c;
  std::string error;
  ASSERT_TRUE(LoadContent(dir.path().string(), &c, &error)) << error;
  const MergeUiContent& u = c.ui;
  // Exact comparison works because 1.5, 3.5 and the colour parts are sums of powers of two and
  // lose nothing as floats.
  EXPECT_EQ(u.trashSizeAmp, 1.5f);
  EXPECT_EQ(u.checkInterval, 3.5f);
  EXPECT_EQ(u.effMinCount, 4);
  EXPECT_EQ(u.buyMinLv, 2);
  EXPECT_EQ(u.buyCheapLv, 5);
  EXPECT_EQ(u.buyMoneyLv, 3);
  EXPECT_EQ(u.buyGemLv, 1);
  EXPECT_FALSE(u.bagCanDrag);
  EXPECT_TRUE(u.shopCanDrag);
  EXPECT_EQ(u.newLockGem, 17);
  EXPECT_EQ(u.signReward, 40);
  EXPECT_TRUE(u.rowIsNeedGem);
  EXPECT_EQ(u.rowNeedGem, 33);
  EXPECT_EQ(u.gemColor, (ff::Color{0.125f, 0.25f, 0.5f, 1}));
  EXPECT_EQ(u.coinColor, (ff::Color{0.75f, 0.5f, 0.25f, 1}));
  EXPECT_FALSE(u.rowBuyButtonShown);
  EXPECT_TRUE(u.rowRvButtonShown);
}

// Reads no file: these are the values a MergeUiContent made in code starts with. The tests above
// look at loaded values, so a changed default could pass them unnoticed.
TEST(MergeUiContentFile, TheDefaultsStayAsTheyWere) {
  const MergeUiContent u;
  EXPECT_EQ(u.trashSizeAmp, 1.25f);
  EXPECT_EQ(u.effMinCount, 13);
  EXPECT_EQ(u.newLockGem, 10);
  EXPECT_EQ(u.gemColor, (ff::Color{0.55f, 0.85f, 1, 1})) << "the content's own; a shop row left alone keeps 0.45";
  EXPECT_TRUE(u.bagCanDrag);
  EXPECT_TRUE(u.rowBuyButtonShown);
}

TEST(ShippedContent, EveryShipIsGranderThanTheOneBefore) {
  GameContent c;
  // Passes null where the other tests pass a string: the error text is optional.
  ASSERT_TRUE(LoadContent(kShipped, &c, nullptr));
  for (size_t i = 1; i < c.allItem->shipList.size(); ++i) {
    const Ship_SO& a = *c.allItem->shipList[i - 1];
    const Ship_SO& b = *c.allItem->shipList[i];
    EXPECT_GT(b.force, a.force) << b.name;
    EXPECT_GT(b.shield, a.shield) << b.name;
    // Single parts of a look may stay level from one ship to the next, but the look as a whole
    // must differ. Two ships with the same wings are fine if, say, the engines or the colour tier
    // grow.
    EXPECT_GE(b.look.hullSegments, a.look.hullSegments) << b.name;
    EXPECT_GE(b.look.wings, a.look.wings) << b.name;
    EXPECT_GE(b.look.engines, a.look.engines) << b.name;
    EXPECT_GE(b.look.colourTier, a.look.colourTier) << b.name;
    EXPECT_NE(b.look, a.look) << b.name << " must look different from " << a.name;
    EXPECT_NE(b.name, a.name);
  }
}

// A copy of the shipped content with one change; the load must fail naming file and field.
struct BrokenCase {
  const char* name;
  const char* file;
  std::function<void(json&)> edit;  // null: the raw text below replaces the file
  // Null here and in edit means the file is taken away, as in "missing_file".
  const char* rawText;
  const char* expected;  // "<file>: <field>..." as it must appear in the error
};

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, IsRefusedNamingTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  for (const char* f : {"levels.json", "bags.json", "economy.json", "merge_ui.json"})
    std::filesystem::copy_file(kShipped + "/" + f, dir.File(f));
  // An edit wins over raw text, and with neither the file is removed. The other copies stay as
  // shipped, so the one change is the sole fault.
  if (c.edit) {
    std::ifstream in(dir.File(c.file));
    json doc = json::parse(in);
    // Closed before the same path is opened for writing, which empties the file.
    in.close();
    c.edit(doc);
    std::ofstream(dir.File(c.file)) << doc.dump(2);
  } else if (c.rawText) {
    std::ofstream(dir.File(c.file)) << c.rawText;
  } else {
    std::filesystem::remove(dir.File(c.file));
  }
  std::string error;
  EXPECT_FALSE(CheckContent(dir.path().string(), &error));
  // File() puts the temporary folder in front of the whole expected text, so "economy.json:
  // rrHour: missing" is looked for with its full path. A search instead of equality lets a case
  // give just the start of a message, such as "0 is outside" without the range.
  EXPECT_NE(error.find(dir.File(c.expected)), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

// The bag takes 0 as an empty cell (0..14), while the shop starts at 1. So "bag_not_rows" can add
// a valid 0 and fail on the count alone: 13 cells leave one over in rows of 4. Positions count
// from 0 and levels from 1, which is why levels[4] set to 6 is out of order and icons[3] must be
// level 4.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenContent,
    ::testing::Values(
        BrokenCase{"missing_file", "economy.json", nullptr, nullptr, "economy.json: cannot be read"},
        BrokenCase{"not_json", "bags.json", nullptr, "{\"mergeBag\": [1, 2,", "bags.json: not valid JSON"},
        BrokenCase{"wrong_type", "levels.json", [](json& d) { d["levels"][2]["ship"]["force"] = "ten"; }, nullptr,
                   "levels.json: levels[2].ship.force: expected an integer"},
        BrokenCase{"unknown_field", "levels.json", [](json& d) { d["levels"][0]["ship"]["colour"] = "red"; },
                   nullptr, "levels.json: levels[0].ship.colour: unknown field"},
        BrokenCase{"unknown_top_field", "economy.json", [](json& d) { d["intervall"] = 3; }, nullptr,
                   "economy.json: intervall: unknown field"},
        BrokenCase{"missing_field", "economy.json", [](json& d) { d.erase("rrHour"); }, nullptr,
                   "economy.json: rrHour: missing"},
        BrokenCase{"zero_interval", "economy.json", [](json& d) { d["interval"] = 0; }, nullptr,
                   "economy.json: interval: 0 is outside"},
        BrokenCase{"level_out_of_order", "levels.json", [](json& d) { d["levels"][4]["level"] = 6; }, nullptr,
                   "levels.json: levels[4].level: is 6"},
        BrokenCase{"look_missing", "levels.json", [](json& d) { d["levels"][7]["ship"].erase("look"); }, nullptr,
                   "levels.json: levels[7].ship.look: missing"},
        BrokenCase{"too_many_levels", "levels.json",
                   [](json& d) {
                     // Copies the last of the 14 levels; the next line renumbers it 15 so that it
                     // follows on in order. Left at 14 it would be out of order as well, and the
                     // count would no longer be the sole fault.
                     json extra = d["levels"][13];
                     extra["level"] = 15;
                     d["levels"].push_back(extra);
                   },
                   nullptr, "levels.json: levels: 15 levels; at most 14"},
        BrokenCase{"bag_level_above_table", "bags.json", [](json& d) { d["mergeBag"]["cells"][5] = 15; }, nullptr,
                   "bags.json: mergeBag.cells[5]: 15 is outside 0..14"},
        BrokenCase{"bag_not_rows", "bags.json", [](json& d) { d["mergeBag"]["cells"].push_back(0); }, nullptr,
                   "bags.json: mergeBag.cells: 13 cells do not fill rows of 4"},
        BrokenCase{"empty_shop_cell", "bags.json", [](json& d) { d["shop"][0] = 0; }, nullptr,
                   "bags.json: shop[0]: 0 is outside 1..14"},
        BrokenCase{"icons_out_of_order", "bags.json", [](json& d) { d["icons"][3] = 5; }, nullptr,
                   "bags.json: icons[3]: must be level 4"},
        BrokenCase{"flag_not_bool", "economy.json", [](json& d) { d["canGenerate"] = 1; }, nullptr,
                   "economy.json: canGenerate: expected true or false"},
        BrokenCase{"screen_missing", "merge_ui.json", nullptr, nullptr, "merge_ui.json: cannot be read"},
        BrokenCase{"pool_not_a_count", "merge_ui.json", [](json& d) { d["hud"]["effMinCount"] = "many"; }, nullptr,
                   "merge_ui.json: hud.effMinCount: expected an integer"},
        BrokenCase{"trash_shrinks", "merge_ui.json", [](json& d) { d["trash"]["sizeAmp"] = 0.5; }, nullptr,
                   "merge_ui.json: trash.sizeAmp: 0.5 is outside 1..3"},
        BrokenCase{"colour_short", "merge_ui.json", [](json& d) { d["shopRow"]["gemColor"] = {1, 1, 1}; }, nullptr,
                   "merge_ui.json: shopRow.gemColor: expected a list of four numbers"},
        BrokenCase{"colour_channel", "merge_ui.json", [](json& d) { d["shopRow"]["coinColor"][2] = 1.5; }, nullptr,
                   "merge_ui.json: shopRow.coinColor[2]: 1.5 is outside 0..1"},
        BrokenCase{"screen_unknown_field", "merge_ui.json", [](json& d) { d["newLock"]["gems"] = 10; }, nullptr,
                   "merge_ui.json: newLock.gems: unknown field"},
        BrokenCase{"screen_missing_part", "merge_ui.json", [](json& d) { d.erase("sign"); }, nullptr,
                   "merge_ui.json: sign: missing"},
        BrokenCase{"drag_flag", "merge_ui.json", [](json& d) { d["slots"]["bagCanDrag"] = "yes"; }, nullptr,
                   "merge_ui.json: slots.bagCanDrag: expected true or false"},
        BrokenCase{"negative_unlock_gems", "merge_ui.json", [](json& d) { d["newLock"]["gem"] = -5; }, nullptr,
                   "merge_ui.json: newLock.gem: -5 is outside 0..1000000"},
        BrokenCase{"hud_level_beyond_the_table", "merge_ui.json", [](json& d) { d["hud"]["buyGemLv"] = 15; }, nullptr,
                   "merge_ui.json: hud.buyGemLv: 15 is outside 0..14"},
        BrokenCase{"sign_named_as_the_code", "merge_ui.json", [](json& d) { d["sign"]["signReward"] = 5; }, nullptr,
                   "merge_ui.json: sign.signReward: unknown field"},
        BrokenCase{"sign_reward_a_text", "merge_ui.json", [](json& d) { d["sign"]["reward"] = "5"; }, nullptr,
                   "merge_ui.json: sign.reward: expected an integer, got a text"},
        BrokenCase{"row_price_free", "merge_ui.json", [](json& d) { d["shopRow"]["needGem"] = 0; }, nullptr,
                   "merge_ui.json: shopRow.needGem: 0 is outside 1..1000000"},
        BrokenCase{"row_currency_a_number", "merge_ui.json", [](json& d) { d["shopRow"]["isNeedGem"] = 1; }, nullptr,
                   "merge_ui.json: shopRow.isNeedGem: expected true or false"},
        BrokenCase{"row_video_button_missing", "merge_ui.json", [](json& d) { d["shopRow"].erase("rvButtonShown"); },
                   nullptr, "merge_ui.json: shopRow.rvButtonShown: missing"},
        BrokenCase{"row_buy_button_a_text", "merge_ui.json", [](json& d) { d["shopRow"]["buyButtonShown"] = "on"; },
                   nullptr, "merge_ui.json: shopRow.buyButtonShown: expected true or false"},
        BrokenCase{"row_a_list", "merge_ui.json", [](json& d) { d["shopRow"] = json::array(); }, nullptr,
                   "merge_ui.json: shopRow: expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
