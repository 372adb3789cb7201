// A row's barrier and energy cell, and the showing and hiding of its cells.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

// Builds rows of cloned cells and checks how a row hands out its barrier, its energy cell and the
// visibility of its cells. The random choices are made repeatable by seeding the shared generator
// before a call. For barriers the test reseeds and works through the same rule itself, then
// compares the two sets of pieces; this holds only while both take their draws in the same order.
// Energy and cell choice are tested over many seeds instead, by asking that each outcome occurs.
class BlockRowTest : public CourseTest {
 protected:
  // A row with one cell per given column, listed in that order.
  BlockRow* MakeRow(const std::vector<int>& columns) {
    if (!cellTemplate_) cellTemplate_ = MakeCellTemplate(content_.cell, MakeStrengthMaterials(content_.cell));
    ff::GameObject* go = world_->CreateObject("Row");
    auto* row = go->AddComponent<BlockRow>();
    for (int c : columns) {
      ff::GameObject* cellObject = cellTemplate_.Clone({content_.spawner.columnX[static_cast<size_t>(c)], 0, 0});
      // The cell is placed at its column's x first, and the second argument keeps that world
      // position while it is attached to the row.
      cellObject->SetParent(go, true);
      auto* cell = cellObject->GetComponent<BlockCell>();
      // Index holds the column, which can differ from the place in the list: in MakeRow({0, 2, 4})
      // the last cell is at position 2 and has Index 4.
      cell->Index = c;
      row->cells.emplace_back(cell);
    }
    return row;
  }
  // Reads each piece's own active flag, so pieces are counted even while the holder above them is
  // hidden.
  static std::set<int> ShownPieces(const BlockCell& cell) {
    std::set<int> out;
    for (size_t i = 0; i < cell.barriers.size(); ++i)
      if (cell.barriers[i]->activeSelf()) out.insert(static_cast<int>(i));
    return out;
  }
  // The barrier rule written out once more, on the same generator: the pieces it shows.
  static std::set<int> ExpectedPieces(int column, int pieces, int brCount, int cells) {
    std::set<int> out;
    (void)ff::Random::Range(0, cells);  // the barrier cell
    const int e = (column == 0 || column == 4) ? 2 : 1;
    int k = brCount;
    for (int i = 0; i < pieces; ++i) {
      // A skipped piece takes no draw, so this test has to stay ahead of the Range call or the
      // later draws would shift against the row's. Odd pieces are left out in column 0, even ones
      // in column 4, and all the rest once k is used up.
      if ((i % 2 == 1 && column == 0) || k < 1 || (i % 2 == 0 && column == 4)) continue;
      // In column 2 with three asked, piece 1 draws from Range(0, 3), where 3 is 6 - 1 * 3, and
      // shows on a 0. Then k is 2 and piece 2 draws from Range(0, 4), showing on 0 or 1. Later
      // pieces therefore show more readily.
      if (ff::Random::Range(0, pieces - e * k) < i) {
        out.insert(i);
        --k;
      }
    }
    return out;
  }
  ff::Template cellTemplate_;
};

struct BarrierCase {
  int column;
  int brCount;
};

void PrintTo(const BarrierCase& c, std::ostream* os) { *os << "column " << c.column << ", " << c.brCount << " asked"; }

class BarrierParity : public BlockRowTest, public ::testing::WithParamInterface<BarrierCase> {};

TEST_P(BarrierParity, NoPieceStandsAgainstTheWallAndNoMoreThanAskedShow) {
  const auto [column, brCount] = GetParam();
  BlockRow* row = MakeRow({column});
  BlockCell& cell = *row->cells[0];
  const int pieces = static_cast<int>(cell.barriers.size());
  ASSERT_EQ(pieces, 6);
  int shownAtAll = 0;
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    // Pieces shown for the previous seed would otherwise be counted again in this one.
    for (auto& p : cell.barriers) p->SetActive(false);
    ff::Random::Seed(seed);
    row->GenerateBarrier(brCount);
    const std::set<int> shown = ShownPieces(cell);
    // Seeding again rewinds the generator, so ExpectedPieces receives the very numbers the row has
    // just used.
    ff::Random::Seed(seed);
    EXPECT_EQ(shown, ExpectedPieces(column, pieces, brCount, 1)) << "seed " << seed;
    EXPECT_LE(static_cast<int>(shown.size()), brCount);
    EXPECT_EQ(shown.count(0), 0u) << "piece 0 never shows";
    for (int i : shown) {
      if (column == 0) {
        EXPECT_EQ(i % 2, 0) << "a left-hand piece against the left wall, seed " << seed;
      }
      if (column == 4) {
        EXPECT_EQ(i % 2, 1) << "a right-hand piece against the right wall, seed " << seed;
      }
    }
    shownAtAll += static_cast<int>(shown.size());
  }
  // The checks in the loop would nearly all hold for an empty set, so the total over 300 seeds
  // makes sure that pieces do appear.
  EXPECT_GT(shownAtAll, 0) << "barriers never show at all";
}

INSTANTIATE_TEST_SUITE_P(Cases, BarrierParity,
                         ::testing::Values(BarrierCase{0, 1}, BarrierCase{0, 2}, BarrierCase{0, 3}, BarrierCase{0, 6},
                                           BarrierCase{4, 1}, BarrierCase{4, 2}, BarrierCase{4, 3}, BarrierCase{4, 6},
                                           BarrierCase{2, 1}, BarrierCase{2, 3}, BarrierCase{1, 6}),
                         [](const auto& info) {
                           return "column" + std::to_string(info.param.column) + "_asks" +
                                  std::to_string(info.param.brCount);
                         });

// BrIndex is a position in the row's list, not a column: the expected set is 0, 1, 2 although the
// cells stand in columns 0, 2 and 4. Sixty seeds are enough for each of the three to come up.
TEST_F(BlockRowTest, NoBarrierAskedStillPicksTheBarrierCell) {
  BlockRow* row = MakeRow({0, 2, 4});
  std::set<int> picked;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    ff::Random::Seed(seed);
    row->GenerateBarrier(0);
    picked.insert(row->BrIndex());
    for (auto& cell : row->cells) {
      EXPECT_TRUE(ShownPieces(*cell).empty());
    }
  }
  EXPECT_EQ(picked, (std::set<int>{0, 1, 2}));
}

TEST_F(BlockRowTest, TheBarrierHolderShowsInPlayAndAllGoesWhenTheRowLeaves) {
  BlockRow* row = MakeRow({1, 2, 3});
  // Six is as many as a cell has pieces, which makes it likely that some show. The next lines find
  // the chosen cell through BrIndex, so they must follow this call.
  row->GenerateBarrier(6);
  BlockCell& cell = *row->cells[static_cast<size_t>(row->BrIndex())];
  ASSERT_FALSE(ShownPieces(cell).empty());
  EXPECT_FALSE(cell.brObj->activeSelf()) << "pieces wait hidden in their holder until the row is in play";
  row->BarrierSetOn();
  EXPECT_TRUE(cell.brObj->activeSelf());
  row->HideBarrier();
  EXPECT_FALSE(cell.brObj->activeSelf());
  EXPECT_TRUE(ShownPieces(cell).empty());
}

// The same row is filled forty times without a reset, so each call also has to turn the previous
// energy cell back into a box; otherwise the count would rise above one.
TEST_F(BlockRowTest, ExactlyOneCellBecomesEnergy) {
  for (int cells : {1, 3, 5}) {
    std::vector<int> columns;
    for (int c = 0; c < cells; ++c) columns.push_back(c);
    BlockRow* row = MakeRow(columns);
    std::set<size_t> positions;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      ff::Random::Seed(seed);
      row->GenerateEnergy(3, 6);
      int energy = 0;
      for (size_t i = 0; i < row->cells.size(); ++i) {
        BlockCell& c = *row->cells[i];
        if (c.type == BlockType::Energy) {
          ++energy;
          positions.insert(i);
          EXPECT_GE(c.EnergyCount(), 3);
          // The upper bound is exclusive: GenerateEnergy(3, 6) gives 3, 4 or 5.
          EXPECT_LT(c.EnergyCount(), 6);
          EXPECT_TRUE(c.energy->activeSelf());
          EXPECT_FALSE(c.box->activeSelf());
        } else {
          EXPECT_EQ(c.type, BlockType::Box);
          EXPECT_TRUE(c.box->activeSelf());
        }
      }
      EXPECT_EQ(energy, 1) << cells << " cells, seed " << seed;
    }
    EXPECT_EQ(positions.size(), static_cast<size_t>(cells)) << "every position can carry the energy";
  }
}

// With an exclusive upper bound, 3 to 3 would hold no value at all; the lower bound is the answer
// then.
TEST_F(BlockRowTest, EqualBoundsGiveExactlyTheLeastEnergy) {
  BlockRow* row = MakeRow({0, 1});
  row->GenerateEnergy(3, 3);
  int found = 0;
  for (auto& c : row->cells)
    if (c->type == BlockType::Energy) {
      EXPECT_EQ(c->EnergyCount(), 3);
      ++found;
    }
  EXPECT_EQ(found, 1);
}

TEST_F(BlockRowTest, ARowWithoutCellsGetsNoBarrierNorEnergyAndDrawsNothing) {
  BlockRow* row = MakeRow({});
  ff::Random::Seed(7);
  // Remembers the first number of seed 7. After reseeding and the four calls the generator must
  // still give that number; a single draw on the empty row would have moved it on to the next one.
  const uint64_t first = ff::Random::Next();
  ff::Random::Seed(7);
  row->GenerateBarrier(3);
  row->GenerateEnergy(1, 9);
  row->BarrierSetOn();
  row->HideBarrier();
  EXPECT_EQ(ff::Random::Next(), first);
}

TEST_F(BlockRowTest, HidingAndShowingTakeEveryListedCell) {
  BlockRow* row = MakeRow({0, 2, 4});
  row->HideBlcok();
  for (auto& c : row->cells) {
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_FALSE(c->Touchable()) << "a hidden cell can be touched";
  }
  // No cell changed kind while hidden, so showing the row is enough to make each box touchable
  // again.
  row->BlockSetOn();
  for (auto& c : row->cells) {
    EXPECT_TRUE(c->Touchable());
  }
}

}  // namespace
}  // namespace fftest
