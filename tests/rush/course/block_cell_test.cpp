// A cell of the rush lane: its numbers live in its texts, its colour follows its strength
// against the ship's force, its damage accumulator, its kinds, and what touching it does.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/game_settings.h"
#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

// Adds a lazily built cell template to the course fixture. GoogleTest makes a new fixture for each
// test, so neither the template nor the materials pass from one test to another.
class BlockCellTest : public CourseTest {
 protected:
  // The template is made at the first call from content_.cell, so changes to that content must
  // come before it. Later calls clone the same template, and their cells can be compared with the
  // same mats_.
  BlockCell* MakeCell(ff::Vector3 at = {}) {
    if (!template_) {
      mats_ = MakeStrengthMaterials(content_.cell);
      template_ = MakeCellTemplate(content_.cell, mats_);
    }
    return template_.Clone(at)->GetComponent<BlockCell>();
  }
  // Reads what the box is really drawn with, so a test can tell a right colour index from a right
  // colour on screen.
  static ff::MaterialPtr MaterialOf(BlockCell* cell) {
    return cell->boxCube->GetComponent<ff::Renderer>()->material;
  }
  ff::Template template_;
  std::vector<ff::MaterialPtr> mats_;
};

struct ColourCase {
  int32_t strength;
  int colour;
};

// With a force of 10 a colour step is 50 points wide and the index is held within 0..3: 149 gives
// 2, 150 gives 3, 5000 stays at 3 and -3 stays at 0. The cases sit on both sides of each border.
TEST_F(BlockCellTest, ColourStepsAreFiveTimesTheShipsForce) {
  MakeGameManager(2);  // force 10
  ASSERT_EQ(BlockCell::ShipForce(), 10);
  BlockCell* cell = MakeCell();
  ASSERT_EQ(cell->mats.size(), 4u);
  const ColourCase cases[] = {{0, 0},   {49, 0},  {50, 1},  {99, 1},   {100, 2},
                              {149, 2}, {150, 3}, {151, 3}, {5000, 3}, {-3, 0}};
  for (const auto& c : cases) {
    cell->SetStrength(c.strength);
    EXPECT_EQ(cell->GetMatIndex(), c.colour) << "strength " << c.strength;
    // Compares the material pointers, so the cell must show the shared material itself and not a
    // copy of the same colour.
    EXPECT_EQ(MaterialOf(cell), mats_[static_cast<size_t>(c.colour)]) << "strength " << c.strength;
  }
}

// The colour-blind-safe palette: the same steps, other colours, on the next write after the
// switch; and back again.
TEST_F(BlockCellTest, TheColourBlindPaletteShowsTheSameStepInItsOwnColours) {
  MakeGameManager(2);  // force 10
  BlockCell* cell = MakeCell();
  // The same index is used for both palettes, so they must have equal lengths.
  ASSERT_EQ(cell->safeMats.size(), cell->mats.size());
  for (const auto& c : std::vector<ColourCase>{{0, 0}, {50, 1}, {100, 2}, {5000, 3}}) {
    // The switch is static and not part of the cell, so SetStrength has to follow it: that write
    // is what picks the material. It is turned off again before the loop goes on, so the next case
    // starts from the ordinary palette.
    Script::GameSettings::SetColourBlind(true);
    cell->SetStrength(c.strength);
    const auto at = static_cast<size_t>(c.colour);
    EXPECT_EQ(MaterialOf(cell), cell->safeMats[at]) << "strength " << c.strength;
    EXPECT_EQ(MaterialOf(cell)->color, SafeStrengthColour(at, cell->mats.size())) << "strength " << c.strength;
    // Without this the test would also pass if both palettes held the same colours.
    EXPECT_NE(MaterialOf(cell)->color, mats_[at]->color) << "strength " << c.strength;
    Script::GameSettings::SetColourBlind(false);
    cell->SetStrength(c.strength);
    EXPECT_EQ(MaterialOf(cell), mats_[at]) << "strength " << c.strength;
  }
}

// Each step of the safe palette is darker than the one before, by enough to tell without hue.
TEST_F(BlockCellTest, TheSafePalettesStepsFallInLightness) {
  // Weighs the channels by how bright they look, with the Rec. 709 factors, which add up to 1.
  // Green counts about ten times as much as blue.
  auto lightness = [](ff::Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; };
  // Covers other step counts than the four a cell uses here. With 7 steps there are six drops of
  // more than 0.08 each, so the first and last colours lie more than 0.48 apart.
  for (size_t n : {2u, 4u, 5u, 7u}) {
    EXPECT_EQ(MakeSafeStrengthMaterials(n).size(), n);
    for (size_t i = 1; i < n; ++i)
      EXPECT_LT(lightness(SafeStrengthColour(i, n)), lightness(SafeStrengthColour(i - 1, n)) - 0.08f)
          << "step " << i << " of " << n;
  }
}

// With no ship there is no force to measure a strength against, so even 0, which is colour 0 for a
// ship with force, gets the last colour.
TEST_F(BlockCellTest, WithoutForceEveryStrengthShowsTheLastColour) {
  BlockCell* cell = MakeCell();  // no game state: no ship
  for (int32_t s : {0, 7, 400}) {
    cell->SetStrength(s);
    EXPECT_EQ(cell->GetMatIndex(), 3) << s;
  }
}

TEST_F(BlockCellTest, EveryWriteAppliesTheColourOfTheShipInForceNow) {
  MakeGameManager(2);  // force 10: 60 is colour 1
  BlockCell* cell = MakeCell();
  cell->SetStrength(60);
  EXPECT_EQ(MaterialOf(cell), mats_[1]);
  // The strength stays at 60 while the step shrinks from 50 to 25 points, so the index goes from 1
  // to 2. Only a fresh look at the ship can explain the change.
  Script::SaveManager::Save(1, "PlayerShip");  // force 5: 60 is colour 2
  cell->GetDamage(0.25f);                      // no whole point: the strength is written back
  EXPECT_EQ(cell->Strength(), 60);
  EXPECT_EQ(MaterialOf(cell), mats_[2]);
}

// The texts are the only store of the two numbers: a write changes the text and a read takes it
// from there. A cell without its texts falls back to -1 for strength and 5 for energy, and -1
// already counts as dead.
TEST_F(BlockCellTest, TheNumbersAreTheTextsThePlayerReads) {
  BlockCell* cell = MakeCell();
  EXPECT_EQ(cell->Strength(), content_.cell.strength) << "a fresh cell shows the template's strength";
  EXPECT_EQ(cell->EnergyCount(), content_.cell.energy);
  cell->SetStrength(37);
  EXPECT_EQ(cell->strengthText->text, "37");
  EXPECT_EQ(cell->Strength(), 37);
  cell->SetEnergyCount(4);
  EXPECT_EQ(cell->energyText->text, "4");
  EXPECT_EQ(cell->EnergyCount(), 4);
  cell->strengthText = nullptr;
  cell->energyText = nullptr;
  EXPECT_EQ(cell->Strength(), -1);
  EXPECT_EQ(cell->EnergyCount(), 5);
  EXPECT_TRUE(cell->CheckDeath()) << "a cell without a strength dies at its first test";
}

// One run of hits on one cell. The strengths and sums are read by the index of the hit, so both
// lists must be as long as hits.
struct DamageCase {
  const char* name;
  int32_t start;
  std::vector<float> hits;
  std::vector<int32_t> strengths;  // after each hit
  std::vector<float> sums;         // getDmg after each hit
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// The cell fixture is already a test class, so only the parameter interface is added to it.
class BlockCellDamage : public BlockCellTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BlockCellDamage, TakesWholePointsAndDropsTheFractionPastOne) {
  const DamageCase& c = GetParam();
  BlockCell* cell = MakeCell();
  cell->SetStrength(c.start);
  for (size_t i = 0; i < c.hits.size(); ++i) {
    const bool died = cell->GetDamage(c.hits[i]);
    EXPECT_EQ(cell->Strength(), c.strengths[i]) << "after hit " << i;
    EXPECT_NEAR(cell->getDmg, c.sums[i], 1e-5f) << "after hit " << i;
    // GetDamage must report death exactly when the strength is 0 or less, and not merely when a
    // point was taken.
    EXPECT_EQ(died, c.strengths[i] <= 0) << "after hit " << i;
  }
}

// In "one big hit" 2.7 takes 2 points off 10 and the 0.7 is lost. In "past zero" 3 points off 1
// leave -2, because the strength is not held at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockCellDamage,
    ::testing::Values(
        // 0.3 a call: the fourth call reaches 1.2, takes 1 off and starts again from 0.
        DamageCase{"tenths", 3, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, {3, 3, 3, 2, 2}, {0.3f, 0.6f, 0.9f, 0, 0.3f}},
        // A sum of exactly 1 is taken off and kept, so it is taken off again at the next call.
        DamageCase{"halves", 5, {0.5f, 0.5f, 0.5f}, {5, 4, 3}, {0.5f, 1.0f, 0}},
        DamageCase{"one big hit", 10, {2.7f}, {8}, {0}},
        DamageCase{"past zero", 1, {3.f}, {-2}, {0}}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a test's name, so "one big hit"
      // becomes "one_big_hit".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(BlockCellTest, DeathHidesTheBoxBurstsOnceAndSwitchesTheTriggerOff) {
  BlockCell* cell = MakeCell();
  cell->SetStrength(1);
  ASSERT_TRUE(cell->Touchable());
  EXPECT_TRUE(cell->GetDamage(3.f));
  EXPECT_FALSE(cell->box->activeSelf());
  EXPECT_TRUE(cell->crashEffect->IsPlaying());
  EXPECT_FALSE(cell->Touchable());
  EXPECT_FALSE(cell->blockCollider->enabled());
  EXPECT_EQ(cell->type, BlockType::Box) << "a dead box keeps its kind until its row is refilled";
  EXPECT_EQ(cell->Strength(), -2);
  // Empties and stops the burst first, so that if the next CheckDeath started it again, IsPlaying
  // would show it. Death itself is still reported at each call.
  cell->crashEffect->Clear();
  cell->crashEffect->Stop();
  EXPECT_TRUE(cell->CheckDeath());
  EXPECT_FALSE(cell->crashEffect->IsPlaying()) << "a box bursts once";
}

struct KindCase {
  BlockType type;
  bool box, energy, touchable;
};

TEST_F(BlockCellTest, EachKindShowsItsOwnLook) {
  const KindCase cases[] = {
      {BlockType::Energy, false, true, true},
      {BlockType::Box, true, false, true},
      {BlockType::Barrier, false, false, false},
      {BlockType::Empty, false, false, false},
  };
  for (const auto& c : cases) {
    BlockCell* cell = MakeCell();
    // A fresh cell already looks like a box, so it is sent through Energy and back; each kind must
    // then switch off the look before it. The Box case is complete after the second call.
    cell->ChangeType(BlockType::Energy);  // from another look than the one asked for
    cell->ChangeType(BlockType::Box);
    if (c.type != BlockType::Box) cell->ChangeType(c.type);
    EXPECT_EQ(cell->type, c.type);
    EXPECT_EQ(cell->box->activeSelf(), c.box) << static_cast<int>(c.type);
    EXPECT_EQ(cell->energy->activeSelf(), c.energy) << static_cast<int>(c.type);
    EXPECT_EQ(cell->Touchable(), c.touchable) << static_cast<int>(c.type);
  }
}

// Other code depends on this layout: the sideways cast below looks for the "Block" tag, and the
// ship must get a trigger and not a solid body. The six barrier pieces start hidden.
TEST_F(BlockCellTest, ATemplateCellHasItsTriggerTaggedBlockOnADirectChild) {
  BlockCell* cell = MakeCell();
  ff::Collider* c = cell->blockCollider.Get();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isTrigger);
  EXPECT_EQ(c->tag(), "Block");
  EXPECT_EQ(c->gameObject()->parent(), cell->gameObject());
  ASSERT_EQ(cell->barriers.size(), 6u);
  for (auto& piece : cell->barriers) {
    EXPECT_EQ(piece->tag, "Barrier");
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_NE(piece->GetComponent<ff::Collider>(), nullptr);
  }
}

// ---- what touching a cell does, through the physics step ----

class CellContact : public BlockCellTest {
 protected:
  // The base set-up must come first, since it makes the world the objects go into. The ship starts
  // far below the cell, and the two frames let physics take in both before a test moves anything.
  void SetUp() override {
    BlockCellTest::SetUp();
    cell_ = MakeCell({0, 20, 0});
    ff::GameObject* go = world_->CreateObject("PlayerShip");
    go->transform.SetPosition(kAway);
    ship_ = AddShipBody(go);
    Frames(2, 0.02f);
  }
  // Places the ship directly instead of flying it there, then runs frames so the physics step can
  // notice contacts that began or ended.
  void MoveShip(ff::Vector3 p) {
    ship_->gameObject()->transform.SetPosition(p);
    Frames(2, 0.02f);
  }
  // Casts a level line through the cell's centre at y 20, as a sideways move would meet it. The
  // tag is checked so that a hit on another collider does not count.
  bool SideCastHitsBlock() {
    ff::RaycastHit hit;
    return ff::Physics::Linecast({-30, 20, 0}, {30, 20, 0}, hit, true) && hit.tag() == "Block";
  }
  static constexpr ff::Vector3 kAway{0, -40, 0};
  static constexpr ff::Vector3 kTouching{0, 8, 0};  // the ship's top reaches into the box
  BlockCell* cell_ = nullptr;
  TouchingShip* ship_ = nullptr;
};

TEST_F(CellContact, ADeadBoxCostsNoShieldAndStopsNoSidewaysMove) {
  cell_->SetStrength(20);
  // At 50 points a second a strength of 20 lasts 0.4 s, or 20 frames; the 40 frames below leave
  // plenty of room.
  ship_->dmgSpeed = 5;  // the box loses 50 a second, the ship 5
  EXPECT_TRUE(SideCastHitsBlock());
  MoveShip(kTouching);
  ASSERT_EQ(ship_->enters, 1);
  Frames(40, 0.02f);
  ASSERT_LE(cell_->Strength(), 0);
  const int32_t shieldAtDeath = ship_->shield;
  EXPECT_LT(shieldAtDeath, 100);
  EXPECT_FALSE(SideCastHitsBlock()) << "a dead box still stops a sideways move";

  // Tries a dead box in two ways: staying in its place, then leaving and coming back. Neither may
  // add an enter, cost shield or leave the box among the ship's targets.
  Frames(60, 0.02f);  // still where the box was
  MoveShip(kAway);
  MoveShip(kTouching);
  Frames(30, 0.02f);
  EXPECT_EQ(ship_->enters, 1) << "a dead box was touched again";
  EXPECT_EQ(ship_->shield, shieldAtDeath) << "a dead box cost shield";
  EXPECT_TRUE(ship_->targets.empty());
}

// The ship's shield of 100 gets the cell's 4 once. If the three return visits paid too, it would
// end at 116.
TEST_F(CellContact, AnEnergyCellPaysOnce) {
  cell_->ChangeType(BlockType::Energy);
  cell_->SetEnergyCount(4);
  MoveShip(kTouching);
  EXPECT_EQ(ship_->shield, 104);
  EXPECT_FALSE(cell_->energy->activeSelf());
  for (int i = 0; i < 3; ++i) {
    MoveShip(kAway);
    MoveShip(kTouching);
  }
  EXPECT_EQ(ship_->shield, 104) << "an energy cell paid again";
  EXPECT_EQ(ship_->enters, 1);
  EXPECT_FALSE(SideCastHitsBlock()) << "a spent energy cell still stops a sideways move";
}

TEST_F(CellContact, AHiddenCellIsNeverTouched) {
  cell_->gameObject()->SetActive(false);
  MoveShip(kTouching);
  EXPECT_EQ(ship_->enters, 0);
  EXPECT_FALSE(SideCastHitsBlock());
  // The ship already stands in the cell's place, so showing the cell must start a contact without
  // any movement.
  cell_->gameObject()->SetActive(true);
  Frames(2, 0.02f);
  EXPECT_EQ(ship_->enters, 1) << "shown again, it is touched again";
}

TEST_F(CellContact, ResetToTemplateMakesAFreshBoxAgain) {
  // Spoils the cell first: it dies at -1, which hides the box and switches its trigger off, and a
  // barrier piece and brObj are shown. The reset has to undo each of these.
  cell_->SetStrength(1);
  cell_->GetDamage(2.f);
  cell_->barriers[3]->SetActive(true);
  cell_->brObj->SetActive(true);
  cell_->ResetToTemplate();
  EXPECT_EQ(cell_->Strength(), content_.cell.strength);
  EXPECT_TRUE(cell_->box->activeSelf());
  EXPECT_FALSE(cell_->energy->activeSelf());
  EXPECT_FALSE(cell_->barriers[3]->activeSelf());
  EXPECT_FALSE(cell_->brObj->activeSelf());
  EXPECT_TRUE(cell_->Touchable());
  EXPECT_FLOAT_EQ(cell_->getDmg, 0);
  // There is no ship here, so an ordinary strength write would show the last colour. The first one
  // proves that the template's own material came back.
  EXPECT_EQ(MaterialOf(cell_), mats_[0]);
  // Ends with a real contact, since the trigger must work in the physics step and not only report
  // itself as touchable.
  MoveShip(kTouching);
  EXPECT_EQ(ship_->enters, 1);
}

}  // namespace
}  // namespace fftest
