// The spawner's rows: the opening list, the layouts of half, random and refilled rows, the
// strengths and high-strength boxes, the energy period, and the recycling that keeps the number
// of row objects bounded.
#include <gtest/gtest.h>

#include <ostream>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

using SpawnerTest = CourseTest;

// Counts by the cell's kind and not by its look, so it works for queued rows that are still
// hidden.
int EnergyCells(const BlockRow& row) {
  int n = 0;
  for (auto& c : row.cells) n += c->type == BlockType::Energy ? 1 : 0;
  return n;
}

// The kinds to go through, how many turns the opening takes, and the kinds that must then wait in
// the queue.
struct OpeningCase {
  const char* name;
  std::vector<EBlockRow> list;
  int rowBase;
  std::vector<EBlockRow> queued;
};

void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class OpeningRows : public SpawnerTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(OpeningRows, FollowTheListInOrderWrappingRound) {
  const OpeningCase& c = GetParam();
  // The content is changed before BuildRun because the opening rows are made during that call;
  // later tests that change a finished run go through the manager's data instead.
  content_.queue.queueList = c.list;
  content_.spawner.rowBase = c.rowBase;
  BuildRun();
  std::vector<EBlockRow> kinds;
  for (BlockRow* row : Queued()) kinds.push_back(row->type);
  EXPECT_EQ(kinds, c.queued);
  for (BlockRow* row : Queued()) {
    EXPECT_FALSE(row->isPass);
    EXPECT_EQ(row->transform().Position(), content_.spawner.position) << "queued at the top of the lane";
    EXPECT_EQ(row->gameObject()->parent(), parts_.map);
    // Queued rows wait hidden; only full rows show as the template does.
    for (auto& cell : row->cells) {
      EXPECT_EQ(cell->gameObject()->activeSelf(), row->type == EBlockRow::Full);
    }
  }
}

// An Empty entry uses up its turn without making a row. Five turns over Full, Empty, HalfRight go
// Full, Empty, HalfRight, Full, Empty, so only three rows are queued.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningRows,
    ::testing::Values(
        OpeningCase{"HalfLeftRandom",
                    {EBlockRow::HalfLeft, EBlockRow::Random},
                    4,
                    {EBlockRow::HalfLeft, EBlockRow::Random, EBlockRow::HalfLeft, EBlockRow::Random}},
        OpeningCase{"EmptyBuildsNothing",
                    {EBlockRow::Full, EBlockRow::Empty, EBlockRow::HalfRight},
                    5,
                    {EBlockRow::Full, EBlockRow::HalfRight, EBlockRow::Full}},
        OpeningCase{"NoOpeningRows", {EBlockRow::Random}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The columns are in the order of the row's cell list, not sorted, because later rules such as the
// high-strength draw go by list position.
struct HalfCase {
  EBlockRow kind;
  std::vector<int> columns;
};

// Both halves run from their outer edge inwards and end on the shared middle column 2, so a right
// half is listed 4, 3, 2.
TEST_F(SpawnerTest, HalfRowsTakeTheirHalfAndTheMiddleColumnInOrder) {
  const HalfCase cases[] = {{EBlockRow::HalfLeft, {0, 1, 2}}, {EBlockRow::HalfRight, {4, 3, 2}}};
  content_.queue.queueList = {cases[0].kind, cases[1].kind};
  content_.spawner.rowBase = 2;
  BuildRun();
  const auto rows = Queued();
  ASSERT_EQ(rows.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(rows[i]->type, cases[i].kind);
    EXPECT_EQ(Columns(*rows[i]), cases[i].columns);
    // Each cell's x must come from the column it names, so a wrong Index shows up even where the
    // order looks right.
    for (auto& cell : rows[i]->cells)
      EXPECT_FLOAT_EQ(cell->transform().Position().x, content_.spawner.columnX[static_cast<size_t>(cell->Index)]);
  }
}

TEST_F(SpawnerTest, RandomRowsAlternateSidesAndGetTheirCount) {
  content_.spawn.minBlockCount = 1;
  content_.spawn.randomBlockCount = 2;  // 1 + a draw from [1, 3): 2 or 3 cells
  content_.queue.queueList = {EBlockRow::Random};
  // No opening rows, so the first row made in the loop is the run's first random row and the even
  // values of k are the ones laid out from the right.
  content_.spawner.rowBase = 0;
  BuildRun();
  std::set<size_t> counts;
  // Enough rows for both counts to turn up: with even odds, the chance that 40 rows miss one of
  // them is about 2 in 2 to the power 40.
  for (int k = 0; k < 40; ++k) {
    parts_.spawner->GenerateRandomRow();
    BlockRow* row = Queued().back();
    const std::vector<int> cols = Columns(*row);
    counts.insert(cols.size());
    ASSERT_TRUE(cols.size() == 2 || cols.size() == 3) << cols.size();
    // The first random row of a run is laid out from the last column down, the next from 0 up.
    if (k % 2 == 0)
      EXPECT_TRUE(std::is_sorted(cols.rbegin(), cols.rend())) << "row " << k << " not from the right";
    else
      EXPECT_TRUE(std::is_sorted(cols.begin(), cols.end())) << "row " << k << " not from the left";
    // The sort checks above accept equal neighbours, so repeated columns need a check of their
    // own.
    EXPECT_EQ(std::set<int>(cols.begin(), cols.end()).size(), cols.size()) << "two cells in one column";
  }
  EXPECT_EQ(counts, (std::set<size_t>{2, 3}));
}

// The count comes to 6 or 7 but there are five columns, so it has to be cut to 5. The columns are
// sorted before comparing because the side a row starts from alternates.
TEST_F(SpawnerTest, MoreCellsThanColumnsFillEveryColumn) {
  content_.spawn.minBlockCount = 5;
  content_.spawn.randomBlockCount = 2;  // 5 + 1 or 2
  content_.queue.queueList = {EBlockRow::Random};
  content_.spawner.rowBase = 6;
  BuildRun();
  for (BlockRow* row : Queued()) {
    std::vector<int> cols = Columns(*row);
    std::sort(cols.begin(), cols.end());
    EXPECT_EQ(cols, (std::vector<int>{0, 1, 2, 3, 4}));
  }
}

// The fill of a new half row written out once more on the same generator: strengths, energy,
// barrier, each draw in its place.
TEST_F(SpawnerTest, AHalfRowDrawsInTheOrderOfTheRules) {
  // A single half row is enough: the test makes the row, seeds the generator again with the same
  // value and repeats the draws by hand. One draw too many, too few or out of place shifts those
  // after it, and some of the 40 seeds will show it.
  content_.queue.queueList = {EBlockRow::HalfLeft};
  content_.spawner.rowBase = 1;
  content_.spawner.hRowBrCount = 3;
  content_.spawn.blockNumRatio = 1.5f;  // 3 cells: limit ceil(2) = 2
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    world_ = std::make_unique<ff::World>();
    ff::Physics::Enable(*world_);
    // The old manager belonged to the world just replaced, so its pointer is cleared before
    // BuildRun sets up the next run.
    manager_ = nullptr;
    // Seeded directly before the build so that the row's first draw is the first of the sequence,
    // as it is in the replay below.
    ff::Random::Seed(seed);
    BuildRun();
    BlockRow* row = Queued().at(0);

    ff::Random::Seed(seed);
    std::vector<int32_t> strengths;
    int limit = 2;
    for (int i = 0; i < 3; ++i) {
      // The upper bound of an integer range is left out, so this gives 10 to 19.
      const int v = ff::Random::Range(10, 20);
      const int r = ff::Random::Range(0, limit);
      // A box stays ordinary only if its draw is above its position. With a limit of 2 the first
      // box draws 0 or 1 and stays ordinary on 1. The second can't draw above 1, so it is high,
      // and so is the third. Each high box lowers the limit, and the draw is made even once the
      // limit is 0, which keeps the sequence in step.
      if (limit > 0 && r > i) {
        strengths.push_back(v);
      } else {
        strengths.push_back(static_cast<int32_t>(std::trunc(1.5f * static_cast<float>(v))));
        --limit;
      }
    }
    const int energyAt = ff::Random::Range(0, 3);  // opening row 0: energy, whatever the period
    const int energy = ff::Random::Range(3, 6);
    // The barrier is drawn last, after the energy cell's place and amount; swapping these would
    // give other values from the same seed.
    const int barrierAt = ff::Random::Range(0, 3);

    for (int i = 0; i < 3; ++i) {
      BlockCell& cell = *row->cells[static_cast<size_t>(i)];
      if (i == energyAt) {
        EXPECT_EQ(cell.type, BlockType::Energy) << "seed " << seed;
        EXPECT_EQ(cell.EnergyCount(), energy) << "seed " << seed;
      } else {
        EXPECT_EQ(cell.type, BlockType::Box) << "seed " << seed;
      }
      // Checked for the energy cell too: strengths are dealt to the whole row before one cell
      // changes its kind, and that cell keeps its number.
      EXPECT_EQ(cell.Strength(), strengths[static_cast<size_t>(i)]) << "seed " << seed << " cell " << i;
    }
    EXPECT_EQ(row->BrIndex(), barrierAt) << "seed " << seed;
  }
}

// A ratio and what it must do to the row. The listed positions must be high in each row; other
// positions may be either, unless noHigh forbids high boxes altogether.
struct StrengthCase {
  const char* name;
  float ratio;
  // Which list positions must be high-strength (-1: every one); none when empty and noHigh.
  std::vector<int> mustBeHigh;
  bool noHigh;
};

void PrintTo(const StrengthCase& c, std::ostream* os) { *os << c.name; }

class HighStrength : public SpawnerTest, public ::testing::WithParamInterface<StrengthCase> {};

TEST_P(HighStrength, FollowsTheRatioAlongTheRow) {
  const StrengthCase& c = GetParam();
  // 5 plus a draw that can only be 1 makes 6, which is cut to the five columns, so each row is
  // full.
  content_.spawn.minBlockCount = 5;  // five cells a row
  content_.spawn.randomBlockCount = 1;
  content_.spawn.minBlockNum = 10;
  content_.spawn.blockStrengthBosst = 3.f;  // ordinary 10..19, high 30..57: told apart at a glance
  content_.spawn.blockNumRatio = c.ratio;
  content_.spawn.energyRow = 1000;  // no energy cell except in row 0
  content_.queue.queueList = {EBlockRow::Random};
  content_.spawner.rowBase = 30;
  BuildRun();
  int highSeen = 0;
  for (BlockRow* row : Queued()) {
    ASSERT_EQ(row->cells.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      const int32_t s = row->cells[i]->Strength();
      // Any bound from 20 to 30 would do, since no strength can fall between 19 and 30. The next
      // line confirms that gap and that a high value is a multiple of 3.
      const bool high = s >= 30;
      EXPECT_TRUE((s >= 10 && s <= 19) || (s >= 30 && s <= 57 && s % 3 == 0)) << s;
      highSeen += high ? 1 : 0;
      if (c.noHigh) {
        EXPECT_FALSE(high) << "position " << i;
      }
      for (int p : c.mustBeHigh)
        if (p == -1 || p == static_cast<int>(i)) {
          EXPECT_TRUE(high) << c.name << ": position " << i;
        }
    }
  }
  // Makes sure that high boxes really appeared, so the ratio cases can't pass on ordinary rows
  // alone.
  if (!c.noHigh) {
    EXPECT_GT(highSeen, 0);
  }
}

// For ratio 5 the limit is 5 / 5 = 1: the first draw can only be 0, which is not above position 0,
// so the box is high and the limit drops to 0, making the rest high too. For ratio 1 the limit is
// 5 and a draw is at most 4, so it can't be above the last position, 4.
INSTANTIATE_TEST_SUITE_P(Cases, HighStrength,
                         ::testing::Values(
                             // limit 1: the first box is high with certainty, then the limit is 0
                             StrengthCase{"ratio5", 5.f, {-1}, false},
                             // limit 5: the last box cannot escape
                             StrengthCase{"ratio1", 1.f, {4}, false},
                             // an infinite limit: practically never
                             StrengthCase{"ratio0", 0.f, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpawnerTest, AHighStrengthBoxIsTheDrawTimesTheFactorTruncated) {
  // A drawn 13 with a factor of 1.5 carries 19.
  content_.spawn.minBlockNum = 10;
  content_.spawn.blockStrengthBosst = 1.5f;
  // With five cells this gives a limit of 1, and from there each box in the row comes out high, as
  // in the ratio5 case above.
  content_.spawn.blockNumRatio = 5.f;  // every box high
  content_.spawn.minBlockCount = 5;
  content_.spawn.randomBlockCount = 1;
  content_.queue.queueList = {EBlockRow::Random};
  content_.spawner.rowBase = 20;
  BuildRun();
  // The set tells cutting off from rounding: a drawn 11 gives 16.5 and must become 16, while 17 is
  // not in the list.
  const std::set<int32_t> allowed = {15, 16, 18, 19, 21, 22, 24, 25, 27, 28};  // trunc(1.5 x 10..19)
  for (BlockRow* row : Queued())
    for (auto& cell : row->cells)
      if (cell->type == BlockType::Box) {
        EXPECT_EQ(allowed.count(cell->Strength()), 1u) << cell->Strength();
      }
}

// Counting starts at 0, so of the seven opening rows numbers 0, 3 and 6 carry energy, whichever
// kind of row they are.
TEST_F(SpawnerTest, EveryThirdOpeningRowCarriesOneEnergyCell) {
  content_.spawn.energyRow = 3;
  content_.spawn.minEnergy = 4;
  content_.spawn.maxEnergy = 4;  // equal bounds: exactly 4
  content_.queue.queueList = {EBlockRow::HalfLeft, EBlockRow::Random};
  content_.spawner.rowBase = 7;
  BuildRun();
  const auto rows = Queued();
  ASSERT_EQ(rows.size(), 7u);
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(EnergyCells(*rows[k]), k % 3 == 0 ? 1 : 0) << "opening row " << k;
    for (auto& c : rows[k]->cells)
      if (c->type == BlockType::Energy) {
        EXPECT_EQ(c->EnergyCount(), 4);
      }
  }
}

// Refilled rows follow the count of rows handed out and not their opening number, so with a period
// of 4 the energy comes after 4, 8 and 12 rows.
TEST_F(SpawnerTest, ARefilledRowGetsEnergyByTheRowsHandedOut) {
  content_.spawn.energyRow = 4;
  content_.queue.queueList = {EBlockRow::HalfLeft};
  content_.spawner.rowBase = 1;
  BuildRun();
  for (int handedOut = 1; handedOut <= 12; ++handedOut) {
    BlockRow* row = manager_->GetBlockRow();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(manager_->rowPassCount, handedOut);
    // Sends the row back as if it had left the lane. It is refilled within this call, so its cells
    // can be checked right away and a row is waiting for the next turn.
    manager_->RowOutBound(row);
    EXPECT_EQ(parts_.spawner->spawnIndex, handedOut);
    EXPECT_EQ(EnergyCells(*row), handedOut % 4 == 0 ? 1 : 0) << "after " << handedOut << " rows handed out";
  }
}

// A random row of two cells, taken out of the queue as if it had gone round the lane.
class RandomRefill : public SpawnerTest {
 protected:
  BlockRow* TwoCellRow() {
    content_.spawn.minBlockCount = 1;
    content_.spawn.randomBlockCount = 1;  // 1 + a draw from [1, 2): two cells
    content_.queue.queueList = {EBlockRow::Random};
    content_.spawner.rowBase = 1;
    BuildRun();
    BlockRow* row = manager_->GetBlockRow();
    // An EXPECT because GoogleTest's ASSERT macros return without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(row->cells.size(), 2u);
    return row;
  }
  // Plain pointers in list order, so a test can check which cell objects were reused and not only
  // how many there are.
  static std::vector<BlockCell*> Cells(const BlockRow& row) {
    std::vector<BlockCell*> out;
    for (auto& c : row.cells) out.push_back(c.Get());
    return out;
  }
};

TEST_F(RandomRefill, GrowsTowardsTheCellCountReusingTheOldCellsBackwards) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    world_ = std::make_unique<ff::World>();
    ff::Physics::Enable(*world_);
    manager_ = nullptr;
    ff::Random::Seed(seed);
    BlockRow* row = TwoCellRow();
    // Taken before the refill, since the row's own list is rewritten by it.
    const std::vector<BlockCell*> old = Cells(*row);
    const float heightBefore = old[0]->transform().Position().y;
    row->transform().SetPosition({0, -150, 0});  // where it left the lane
    const size_t madeBefore = parts_.spawner->CellObjectCount();
    // Set on the manager's data because the run is already built. For each of the 30 seeds the row
    // must then grow from two cells to exactly three.
    manager_->spawnerData->randomBlockCount = 3;
    parts_.spawner->ReGenerateRow(row, EBlockRow::Random);
    const std::vector<BlockCell*> now = Cells(*row);
    ASSERT_EQ(now.size(), 3u) << "seed " << seed;
    EXPECT_EQ(now[0], old[1]) << "the last old cell is reused first";
    EXPECT_EQ(now[1], old[0]);
    // Two cells are reused and one is made, so the count of cell objects rises by one and not by
    // three.
    EXPECT_EQ(parts_.spawner->CellObjectCount(), madeBefore + 1) << "one new cell";
    const std::vector<int> cols = Columns(*row);
    EXPECT_EQ(std::set<int>(cols.begin(), cols.end()).size(), 3u) << "two cells in one column";
    for (BlockCell* c : now) {
      EXPECT_FLOAT_EQ(c->transform().Position().x, content_.spawner.columnX[static_cast<size_t>(c->Index)]);
      // The row was moved to y -150 before the refill, so a new cell placed by world height
      // instead of under its row would show a local y other than 0.
      EXPECT_FLOAT_EQ(c->transform().localPosition.y, 0.f) << "a cell left its row's height";
    }
    (void)heightBefore;
  }
}

TEST_F(RandomRefill, KeepsItsCountOnceTheCellCountPassesFour) {
  BlockRow* row = TwoCellRow();
  const std::vector<BlockCell*> old = Cells(*row);
  // A count of 5 is past the largest that a refill grows to, so the row keeps its two cells. They
  // are still taken from the back, which reverses their order.
  manager_->spawnerData->randomBlockCount = 5;
  parts_.spawner->ReGenerateRow(row, EBlockRow::Random);
  EXPECT_EQ(Cells(*row), (std::vector<BlockCell*>{old[1], old[0]}));
}

TEST_F(RandomRefill, AFiveCellRowComesBackWithFourAndItsFifthSwitchedOff) {
  content_.spawn.minBlockCount = 5;
  content_.spawn.randomBlockCount = 1;
  content_.queue.queueList = {EBlockRow::Random};
  content_.spawner.rowBase = 1;
  BuildRun();
  BlockRow* row = manager_->GetBlockRow();
  ASSERT_EQ(row->cells.size(), 5u);
  const std::vector<BlockCell*> old = Cells(*row);
  // Switches the cells on first, as in play. A queued row's cells wait hidden, so without this the
  // check that the fifth is off would pass whatever the refill did.
  row->BlockSetOn();
  parts_.spawner->ReGenerateRow(row, EBlockRow::Random);
  const std::vector<BlockCell*> now = Cells(*row);
  ASSERT_EQ(now.size(), 4u);
  // The first four cells come back in reverse and the fifth is the one left out. It is kept among
  // the row's spare cells, so the row still holds on to it.
  EXPECT_EQ(now, (std::vector<BlockCell*>{old[3], old[2], old[1], old[0]}));
  EXPECT_FALSE(old[4]->gameObject()->activeSelf()) << "the cell left out is still in the lane";
  EXPECT_FALSE(old[4]->Touchable());
  ASSERT_EQ(row->spareCells.size(), 1u);
  EXPECT_EQ(row->spareCells[0].Get(), old[4]);
  row->BlockSetOn();  // taken into play again: the fifth stays off
  EXPECT_FALSE(old[4]->gameObject()->activeSelf());
}

// Full rows are not dealt random strengths: they carry the template's number when new and again
// after a round through the lane.
TEST_F(SpawnerTest, AFullRowThatLeftComesBackAsTheNewFullRow) {
  content_.queue.queueList = {EBlockRow::Full};
  content_.spawner.rowBase = 1;
  BuildRun();
  BlockRow* row = manager_->GetBlockRow();
  ASSERT_EQ(row->type, EBlockRow::Full);
  ASSERT_EQ(row->cells.size(), 5u);
  for (auto& c : row->cells) {
    EXPECT_EQ(c->Strength(), content_.cell.strength) << "the template's strength";
  }
  // Destroys one cell, taking it from 1 to -4, so the row that comes back has something to repair:
  // its strength, its hidden box and its trigger.
  row->cells[2]->SetStrength(1);
  row->cells[2]->GetDamage(5.f);  // destroyed in the lane
  row->transform().SetPosition({0, -150, 0});
  // The number of row objects must not grow when a row leaves, or a long run would keep adding
  // rows.
  const size_t rowsBefore = parts_.spawner->RowObjectCount();
  manager_->RowOutBound(row);
  EXPECT_EQ(parts_.spawner->RowObjectCount(), rowsBefore) << "a full row was cloned instead of recycled";
  const auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  BlockRow* fresh = queued[0];
  EXPECT_EQ(fresh->type, EBlockRow::Full);
  EXPECT_TRUE(fresh->gameObject()->activeSelf());
  EXPECT_EQ(fresh->transform().Position(), content_.spawner.position);
  for (auto& c : fresh->cells) {
    EXPECT_EQ(c->Strength(), content_.cell.strength);
    EXPECT_TRUE(c->box->activeSelf());
    EXPECT_TRUE(c->Touchable());
  }
}

// A list holding only Empty queues nothing, so the first request finds no row and one has to be
// made on the spot. It is handed straight out, which is why the queue is still empty afterwards.
TEST_F(SpawnerTest, AnEmptyQueueGetsANewRandomRow) {
  content_.queue.queueList = {EBlockRow::Empty};
  content_.spawner.rowBase = 3;
  BuildRun();
  EXPECT_TRUE(Queued().empty());
  BlockRow* row = manager_->GetBlockRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->type, EBlockRow::Random);
  EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace fftest
