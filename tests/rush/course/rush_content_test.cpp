// The rush content: the shipped files pass and make sense on a phone; every broken copy is
// refused naming the file and the field; the manager's working copy of the tuning.
#include <gtest/gtest.h>

#include <ostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

using nlohmann::json;

// The path comes from a build-time macro, so the shipped files are found whatever folder the tests
// are started from.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";
// Every broken case copies this whole list into its own folder. A file the check needs but that is
// not listed here would be absent from each copy, and its error could hide the one a case expects.
const char* const kRushFiles[] = {"rush_spawn.json", "block_queue.json", "rush_course.json", "rush_ship.json"};

// A weighted sum of the channels as stored, without undoing any gamma. The weights add up to 1, so
// a grey comes out as its own channel value and green counts for far more than blue.
float Lightness(ff::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The broken cases below start from copies of these same files, so they mean something only while
// this passes: a fault already in the shipped files could be reported in place of the planted one.
TEST(ShippedRushContent, PassesTheCheck) {
  std::string error;
  EXPECT_TRUE(CheckRushContent(kShipped, &error)) << error;
}

TEST(ShippedRushContent, FitsTheLaneAndReadsWithoutHue) {
  RushContent c;
  std::string error;
  // The load must stop the test when it fails, because the lines below call front() and back() on
  // columnX, which is undefined on an empty list.
  ASSERT_TRUE(LoadRushContent(kShipped, &c, &error)) << error;
  EXPECT_EQ(c.spawner.colCount, 5);
  // The ship is kept within x -45..45 and y -15..175: every column can be reached, rows come
  // in above the highest place the ship can be and leave below the lowest.
  EXPECT_LE(c.spawner.columnX.front(), -35.f);
  EXPECT_GE(c.spawner.columnX.back(), 35.f);
  // The lower edge of a new row counts, not its centre: with the fixture's own tuning that is 200
  // - 18 / 2 = 191, above 175.
  EXPECT_GT(c.spawner.position.y - c.cell.size / 2, 175.f);
  // Six row intervals under the controller must lie more than a whole cell below the ship's lowest
  // place. In the fixture's tuning, -20 - 6 x 20 = -140 against -15 - 18 = -33.
  EXPECT_LT(c.controller.position.y - 6 * c.controller.rowInterval, -15.f - c.cell.size);
  // minRowInterval counts in units of rowInterval, so both matter. Two cells are needed from
  // centre to centre: half a cell of each row plus one clear cell between them, for example 20 x 2
  // = 40 against 2 x 18 = 36.
  EXPECT_GE(c.controller.rowInterval * static_cast<float>(c.spawn.minRowInterval), 2 * c.cell.size)
      << "at the closest spacing a ship still fits between two rows";
  // Measured to the outer edge of the last column: 55 against 40 + 9 = 49 in the fixture's tuning.
  EXPECT_GT(c.controller.stoneX, c.spawner.columnX.back() + c.cell.size / 2) << "stones stand outside the lane";
  // Colours step down in lightness, so the order reads without telling hues apart.
  ASSERT_GE(c.cell.colours.size(), 3u);
  // Each colour is compared with the one before it, so the loop starts at 1. The drop must be more
  // than 0.1, so a repeated colour fails, and so does one that is only slightly darker.
  for (size_t i = 1; i < c.cell.colours.size(); ++i)
    EXPECT_LT(Lightness(c.cell.colours[i]), Lightness(c.cell.colours[i - 1]) - 0.1f) << "colour " << i;
  // Strictly greater, so equal bounds fail here too.
  EXPECT_GT(c.spawn.maxEnergy, c.spawn.minEnergy);
  EXPECT_FALSE(c.queue.queueList.empty());
}

// One way to spoil the content: which file, how it is changed, and the start of the message the
// check must give for it.
struct BrokenCase {
  const char* name;
  const char* file;
  std::function<void(json&)> edit;  // null: the file is removed
  const char* expected;             // "<file>: <field>..." as the error must name it
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of BrokenCase.
// Failures then print the case's name instead of the raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenRushContent : public ::testing::TestWithParam<BrokenCase> {};

// Each case gets a fresh folder holding all the files with just one edited or removed, so the
// shipped files stay untouched and no case sees another's damage.
TEST_P(BrokenRushContent, IsRefusedNamingTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  for (const char* f : kRushFiles) std::filesystem::copy_file(kShipped + "/" + f, dir.File(f));
  if (c.edit) {
    std::ifstream in(dir.File(c.file));
    json doc = json::parse(in);
    // The reader is closed before the same file is opened again for writing.
    in.close();
    c.edit(doc);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the check reads it.
    std::ofstream(dir.File(c.file)) << doc.dump(2);
  } else {
    std::filesystem::remove(dir.File(c.file));
  }
  std::string error;
  EXPECT_FALSE(CheckRushContent(dir.path().string(), &error));
  // File() puts the folder in front of the expected text, so the message must hold the full path
  // followed by the field. It is a substring search: the expected text may stop early, as in "4
  // columns".
  EXPECT_NE(error.find(dir.File(c.expected)), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

// Indexing a json object with an absent key adds that key, so a misspelt field here would plant an
// unknown field instead of a zero.
json Zero(json& d, const char* field) { return d[field] = 0; }

// The last argument turns each case's name into part of the test's name, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenRushContent,
    ::testing::Values(
        BrokenCase{"missing_file", "rush_spawn.json", nullptr, "rush_spawn.json: cannot be read"},
        BrokenCase{"lvUpNeedRow_zero", "rush_spawn.json", [](json& d) { Zero(d, "lvUpNeedRow"); },
                   "rush_spawn.json: lvUpNeedRow: 0 is not a period"},
        BrokenCase{"blockGrowthNeedRow_zero", "rush_spawn.json", [](json& d) { Zero(d, "blockGrowthNeedRow"); },
                   "rush_spawn.json: blockGrowthNeedRow: 0 is not a period"},
        BrokenCase{"speedLvupNeedRow_zero", "rush_spawn.json", [](json& d) { Zero(d, "speedLvupNeedRow"); },
                   "rush_spawn.json: speedLvupNeedRow: 0 is not a period"},
        BrokenCase{"riLvupNeedRow_negative", "rush_spawn.json", [](json& d) { d["riLvupNeedRow"] = -2; },
                   "rush_spawn.json: riLvupNeedRow: -2 is not a period"},
        BrokenCase{"energyRow_zero", "rush_spawn.json", [](json& d) { Zero(d, "energyRow"); },
                   "rush_spawn.json: energyRow: 0 is not a period"},
        BrokenCase{"unknown_field", "rush_spawn.json", [](json& d) { d["speeed"] = 3; },
                   "rush_spawn.json: speeed: unknown field"},
        BrokenCase{"missing_field", "rush_spawn.json", [](json& d) { d.erase("blockStrengthBosst"); },
                   "rush_spawn.json: blockStrengthBosst: missing"},
        BrokenCase{"wrong_type", "rush_spawn.json", [](json& d) { d["speed"] = "fast"; },
                   "rush_spawn.json: speed: expected a number"},
        BrokenCase{"energy_bounds_crossed", "rush_spawn.json", [](json& d) { d["maxEnergy"] = 1; },
                   "rush_spawn.json: maxEnergy: 1 is below minEnergy"},
        BrokenCase{"spacing_floor_above_start", "rush_spawn.json", [](json& d) { d["minRowInterval"] = 99; },
                   "rush_spawn.json: minRowInterval: 99 is above rowIntervalCount"},
        BrokenCase{"empty_queue", "block_queue.json", [](json& d) { d["queueList"] = json::array(); },
                   "block_queue.json: queueList: must not be empty"},
        BrokenCase{"unknown_row_kind", "block_queue.json", [](json& d) { d["queueList"][1] = "Diagonal"; },
                   "block_queue.json: queueList[1]: \"Diagonal\" is not a row kind"},
        BrokenCase{"four_columns", "rush_course.json", [](json& d) { d["spawner"]["colCount"] = 4; },
                   "rush_course.json: spawner.colCount: 4 columns"},
        BrokenCase{"spawn_point_missing", "rush_course.json",
                   [](json& d) { d["spawner"]["columnX"].erase(d["spawner"]["columnX"].size() - 1); },
                   "rush_course.json: spawner.columnX: 4 spawn points for 5 columns"},
        BrokenCase{"columns_overlap", "rush_course.json", [](json& d) { d["spawner"]["columnX"][2] = -15; },
                   "rush_course.json: spawner.columnX[2]: columns must run left to right"},
        BrokenCase{"no_colours", "rush_course.json", [](json& d) { d["cell"]["colours"] = json::array(); },
                   "rush_course.json: cell.colours: must not be empty"},
        BrokenCase{"bad_colour", "rush_course.json", [](json& d) { d["cell"]["colours"][0] = "red"; },
                   "rush_course.json: cell.colours[0]: expected a colour"},
        BrokenCase{"no_block_unit", "rush_course.json", [](json& d) { d["controller"]["rowInterval"] = 0; },
                   "rush_course.json: controller.rowInterval: 0 is outside"},
        BrokenCase{"rows_overlap", "rush_course.json", [](json& d) { d["controller"]["rowInterval"] = 5; },
                   "rush_course.json: controller.rowInterval: 5 is less than a cell"},
        BrokenCase{"more_pieces_than_a_cell_has", "rush_course.json", [](json& d) { d["spawner"]["rRowBrCount"] = 9; },
                   "rush_course.json: spawner.rRowBrCount: 9 is outside 0..6"},
        BrokenCase{"spawner_below_controller", "rush_course.json", [](json& d) { d["spawner"]["position"][1] = -50; },
                   "rush_course.json: spawner.position: the spawner must stand above the controller"},
        BrokenCase{"pieces_follow_the_cell", "rush_course.json", [](json& d) {
                     // Both values are set so the case does not lean on the shipped eRowBrCount: 2
                     // pieces would fit the 0..6 range seen in the cases around it, but not a cell
                     // with 1.
                     d["spawner"]["eRowBrCount"] = 2;
                     d["cell"]["barrierPieces"] = 1;
                   },
                   "rush_course.json: spawner.eRowBrCount: 2 is outside 0..1"},
        BrokenCase{"half_row_pieces_above_the_cell", "rush_course.json", [](json& d) { d["spawner"]["hRowBrCount"] = 7; },
                   "rush_course.json: spawner.hRowBrCount: 7 is outside 0..6"},
        BrokenCase{"spacing_follows_the_cell", "rush_course.json", [](json& d) { d["cell"]["size"] = 25; },
                   "rush_course.json: spawner.columnX[1]: columns must run left to right at least a cell (25) apart"},
        BrokenCase{"spawn_points_not_a_list", "rush_course.json", [](json& d) { d["spawner"]["columnX"] = 5; },
                   "rush_course.json: spawner.columnX: expected a list, got a number"},
        BrokenCase{"opening_rows_negative", "rush_course.json", [](json& d) { d["spawner"]["rowBase"] = -1; },
                   "rush_course.json: spawner.rowBase: -1 is outside 0..1000"},
        BrokenCase{"columns_a_fraction", "rush_course.json", [](json& d) { d["spawner"]["colCount"] = 5.5; },
                   "rush_course.json: spawner.colCount: expected an integer, got a fraction"},
        BrokenCase{"spawner_field_missing", "rush_course.json", [](json& d) { d["spawner"].erase("sRowBrCount"); },
                   "rush_course.json: spawner.sRowBrCount: missing"},
        BrokenCase{"spawner_unknown", "rush_course.json", [](json& d) { d["spawner"]["colcount"] = 5; },
                   "rush_course.json: spawner.colcount: unknown field"},
        BrokenCase{"manager_unknown", "rush_course.json", [](json& d) { d["manager"]["feedbak"] = 1; },
                   "rush_course.json: manager.feedbak: unknown field"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the working copy ----

using TuningCopy = CourseTest;

TEST_F(TuningCopy, TheRunWorksOnACopyAndTheResetGoesBackToTheAuthoredRecord) {
  RushManager* m = MakeManager();
  ASSERT_TRUE(m->spawnerData);
  ASSERT_NE(m->spawnerData.get(), m->spawnerDataOrigin.get());
  // Each edit differs from the fixture's tuning (speed 10, minBlockNum 10, randomBlockCount 2,
  // rowIntervalCount 5), so a reset that left one behind would show below.
  m->spawnerData->speed = 99;
  m->spawnerData->minBlockNum = 77;
  m->spawnerData->randomBlockCount = 5;
  m->spawnerData->rowIntervalCount = 1;
  EXPECT_FLOAT_EQ(m->spawnerDataOrigin->speed, content_.spawn.speed) << "the authored record changed";
  // Kept only to compare addresses; it is not read through after the reset.
  const RushSpawn_SO* used = m->spawnerData.get();
  m->ResetSpawnerData();
  EXPECT_NE(m->spawnerData.get(), used) << "a new copy, so the ending run keeps its own";
  const RushSpawn_SO& a = *m->spawnerData;
  const RushSpawn_SO& b = content_.spawn;
  EXPECT_FLOAT_EQ(a.speed, b.speed);
  EXPECT_EQ(a.minBlockNum, b.minBlockNum);
  EXPECT_EQ(a.randomBlockCount, b.randomBlockCount);
  EXPECT_EQ(a.rowIntervalCount, b.rowIntervalCount);
  // This field and the next were not edited above; they show that the reset carries over the rest
  // of the record as well.
  EXPECT_EQ(a.energyRow, b.energyRow);
  EXPECT_FLOAT_EQ(a.blockStrengthBosst, b.blockStrengthBosst);
}

TEST_F(TuningCopy, AManagerMadeByTheSceneTakesTheInstalledContent) {
  auto installed = std::make_shared<RushContent>(content_);
  // The three changes set the installed content apart from content_, which has speed 10 and
  // crashTimer 0.5, so the checks can tell which one the manager took.
  installed->spawn.speed = 33;
  installed->queue.queueList = {EBlockRow::Full, EBlockRow::Random};
  installed->crashTimer = 0.25f;
  // Must come before the manager is created: nothing here calls ApplyContent, unlike MakeManager,
  // and the values are checked straight after AddComponent without running a frame.
  InstallRushContent(installed);
  manager_ = world_->CreateObject("RushManager")->AddComponent<RushManager>();
  EXPECT_FLOAT_EQ(manager_->spawnerDataOrigin->speed, 33.f);
  EXPECT_FLOAT_EQ(manager_->spawnerData->speed, 33.f);
  EXPECT_EQ(manager_->rowType, installed->queue.queueList);
  // Index 3 lies past the end of the two-entry list and must still give a row kind.
  EXPECT_EQ(manager_->GetRowType(3), EBlockRow::Random);
  EXPECT_FLOAT_EQ(manager_->crashTimer, 0.25f);
}

}  // namespace
}  // namespace fftest
