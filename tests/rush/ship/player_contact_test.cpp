// The ship's contacts: boxes coming onto its trigger stop the rows and are worn down while the
// shield goes; a box is listed once and leaves the list when it dies or can no longer be
// touched; a box that died costs nothing more; energy pays once; other cells are ignored.
//
// Rates: dmgSpeed 16 at 1/64 s frames charges the shield 0.25 a frame per box; force 3 takes
// 0.75 a frame off a box. Through the accumulators (the fraction dropped once a sum passes 1,
// a sum of exactly 1 charged and kept) the shield loses 2 points every 5 charges and a box 1
// point every 2 frames.
#include <gtest/gtest.h>

#include "core/camera_rig.h"
#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

constexpr int32_t kShield = 100;

class ContactTest : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    MakeGameManager(1);
    EmptyLane();
    BuildShip();
    stats_->SetShield(kShield);
    stats_->SetForce(3);
    ff::Audio::ClearHistory();
  }
  float Glow() const { return ship_->ShieldMaterial()->GetFloat("_FresnelPower"); }
  size_t Listed() const { return ship_->targets.size(); }
};

TEST_F(ContactTest, PressingABoxStopsTheRowsWearsItDownAndBrightensTheShield) {
  ASSERT_TRUE(ctrl_->rowCanMove);
  const float rest = ship_->RestingFresnelPower();
  EXPECT_FLOAT_EQ(rest, settings_.fresnelPower);
  BlockCell* box = CellOnShip(0, BlockType::Box, 10);
  Step();
  ASSERT_EQ(Listed(), 1u);
  EXPECT_EQ(ship_->targets[0].Get(), box);
  EXPECT_FALSE(ctrl_->rowCanMove) << "the rows stop while the ship presses a box";
  EXPECT_TRUE(ship_->InContact());
  EXPECT_TRUE(ship_->ps->IsPlaying()) << "a contact burst";
  EXPECT_FALSE(ship_->ps->isEmitting()) << "a burst, not a stream";
  Step(18);
  // 19 frames: the box has lost 9 (one every 2 frames), the shield 7 (2 every 5 charges).
  EXPECT_EQ(box->Strength(), 1);
  EXPECT_EQ(stats_->Shield(), kShield - 7);
  EXPECT_EQ(ship_->shieldTip->text, std::to_string(kShield - 7));
  EXPECT_FLOAT_EQ(Glow(), rest + 19 * 6.f / 64.f) << "the glow rises 6 a second";
  EXPECT_FLOAT_EQ(ship_->FresnelPower(), Glow());
  EXPECT_EQ(Count(ff::Audio::History(), "Block touch"), 19);
  EXPECT_FALSE(ctrl_->rowCanMove);

  // The 20th frame: the box dies (and the ship pays for that frame), the rows go again.
  Step();
  EXPECT_EQ(box->Strength(), 0);
  EXPECT_TRUE(box->isDead);
  EXPECT_EQ(stats_->Shield(), kShield - 8);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_TRUE(ctrl_->rowCanMove);
  EXPECT_FALSE(ship_->InContact()) << "the contact ended after the frame's updates";

  // A dead box costs nothing more; the glow fades back to rest within 2 seconds.
  const float peak = Glow();
  Step(64);
  EXPECT_EQ(stats_->Shield(), kShield - 8);
  EXPECT_NEAR(Glow(), rest + (peak - rest) * 0.5f, 1e-3f) << "half way after 1 s";
  Step(66);
  EXPECT_FLOAT_EQ(Glow(), rest) << "at rest, never below it";
  EXPECT_TRUE(ctrl_->rowCanMove);
}

TEST_F(ContactTest, TheGlowIsTheShipsOwnMaterial) {
  ff::GameObject* bubble = ship_->ShieldBubble();
  ASSERT_TRUE(bubble);
  auto* mesh = bubble->GetComponent<ff::MeshRenderer>();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->material, ship_->ShieldMaterial()) << "the bubble shows the glow";
  CellOnShip();
  Step(10);
  EXPECT_GT(Glow(), settings_.fresnelPower);
  // Another clone of the same bubble starts at rest: the template's material never changed.
  ff::GameObject* again = ship_->shieldPrefab.CloneUnder(game_);
  const ff::MaterialPtr& shared = again->GetComponent<ff::MeshRenderer>()->material;
  EXPECT_NE(shared, ship_->ShieldMaterial());
  EXPECT_FLOAT_EQ(shared->GetFloat("_FresnelPower"), settings_.fresnelPower);
}

TEST_F(ContactTest, ABoxIsListedOnceWhateverTheContactsSay) {
  BlockCell* box = CellOnShip(0, BlockType::Box, 50);
  Step();
  ASSERT_EQ(Listed(), 1u);
  // The same box again, straight from a trigger call and through physics.
  ship_->OnTriggerEnter(*box->blockCollider);
  box->blockCollider->Refresh();  // its pair ends and starts again at the next step
  Step();
  EXPECT_EQ(Listed(), 1u);
  ship_->OnTriggerEnter(*box->blockCollider);
  EXPECT_EQ(Listed(), 1u);
  // And it costs shield once a frame: 10 frames, 2 every 5 charges.
  const int32_t before = stats_->Shield();
  const float acc = stats_->PendingDamage();
  ASSERT_FLOAT_EQ(acc, 0.5f);  // two frames in: 0.25 + 0.25
  Step(10);
  EXPECT_EQ(before - stats_->Shield(), 4);
}

TEST_F(ContactTest, AHiddenOrDestroyedCellLeavesTheListBeforeItCostsAnything) {
  struct Case {
    const char* name;
    std::function<void(BlockCell*)> remove;
  } cases[] = {
      {"hidden", [](BlockCell* c) { c->gameObject()->SetActive(false); }},
      {"row_hidden", [this](BlockCell* c) {
         // Its row's object switched off, as the lane hides rows.
         ff::GameObject* row = world_->CreateObject("Row", game_);
         c->gameObject()->SetParent(row);
         row->SetActive(false);
       }},
      {"destroyed_at_once", [this](BlockCell* c) { world_->DestroyImmediate(c->gameObject()); }},
      {"trigger_off", [](BlockCell* c) { c->blockCollider->SetEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BlockCell* box = CellOnShip(0, BlockType::Box, 50);
    const ff::Ref<BlockCell> held(box);
    Step();
    ASSERT_EQ(Listed(), 1u);
    ASSERT_FALSE(ctrl_->rowCanMove);
    const int32_t shield = stats_->Shield();
    const float glow = Glow();
    // A frame with no physics step (frames may be shorter than the step): no exit call has come
    // when the frame's updates run.
    world_->time().fixedDeltaTime = 10.f;
    c.remove(box);
    Step();
    world_->time().fixedDeltaTime = kStep;
    EXPECT_EQ(Listed(), 0u);
    EXPECT_EQ(stats_->Shield(), shield) << "no charge for a cell that cannot be touched";
    EXPECT_FALSE(ship_->InContact());
    EXPECT_TRUE(ctrl_->rowCanMove);
    EXPECT_LE(Glow(), glow);
    Step(10);
    EXPECT_EQ(stats_->Shield(), shield);
    EXPECT_EQ(Listed(), 0u);
    if (BlockCell* alive = held.Get()) world_->DestroyImmediate(alive->gameObject());
    Step();
  }
}

TEST_F(ContactTest, ABoxThatDiedCostsNoShieldAndStopsNoRows) {
  BlockCell* box = CellOnShip(0, BlockType::Box, 1);
  Step(2);
  ASSERT_TRUE(box->isDead);
  ASSERT_EQ(Listed(), 0u);
  ASSERT_TRUE(ctrl_->rowCanMove);
  const int32_t shield = stats_->Shield();
  // Whatever trigger call comes for it now, it is not listed again.
  ship_->OnTriggerEnter(*box->blockCollider);
  box->blockCollider->SetEnabled(true);  // even with its trigger switched back on by mistake
  Step();
  ship_->OnTriggerEnter(*box->blockCollider);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_TRUE(ctrl_->rowCanMove);
  Step(20);
  EXPECT_EQ(stats_->Shield(), shield);
  EXPECT_EQ(Listed(), 0u);
}

TEST_F(ContactTest, AnEnergyCellPaysOnceAndDoesNotStopTheRows) {
  BlockCell* cell = CellOnShip(0, BlockType::Energy, 5);
  ASSERT_TRUE(cell->energy->activeSelf());
  Step();
  EXPECT_EQ(stats_->Shield(), kShield + 5);
  EXPECT_EQ(ship_->shieldTip->text, std::to_string(kShield + 5));
  EXPECT_FALSE(cell->energy->activeSelf()) << "picked up";
  EXPECT_TRUE(ctrl_->rowCanMove);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_FALSE(ship_->InContact());
  // Every further call for it pays nothing.
  ship_->OnTriggerEnter(*cell->blockCollider);
  cell->blockCollider->SetEnabled(true);
  cell->blockCollider->Refresh();
  Step(3);
  ship_->OnTriggerEnter(*cell->blockCollider);
  EXPECT_EQ(stats_->Shield(), kShield + 5);
  EXPECT_EQ(Count(ff::Audio::History(), "get shield"), 1);
  // Refilled as energy, the same cell pays again: once.
  cell->ChangeType(BlockType::Energy);
  cell->SetEnergyCount(7);
  Step(3);
  EXPECT_EQ(stats_->Shield(), kShield + 12);
}

TEST_F(ContactTest, OtherCellsAndBarriersAreIgnored) {
  BlockCell* barrierCell = CellOnShip(0);
  barrierCell->type = BlockType::Barrier;  // a kind no rule makes, its trigger still on
  BlockCell* empty = CellOnShip(0);
  empty->type = BlockType::Empty;
  MakeBarrier(settings_.position, {4, 4});
  Step(5);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_TRUE(ctrl_->rowCanMove);
  EXPECT_EQ(stats_->Shield(), kShield);
  EXPECT_EQ(Count(ff::Audio::History(), "Block touch"), 0);
  EXPECT_FLOAT_EQ(Glow(), settings_.fresnelPower);
}

TEST_F(ContactTest, TwoBoxesCostTwiceTheShieldAndGlowTwiceAsFast) {
  BlockCell* left = MakeCell({-10, 20, 0}, BlockType::Box, 50);
  BlockCell* right = MakeCell({10, 20, 0}, BlockType::Box, 50);
  Step(10);
  EXPECT_EQ(Listed(), 2u);
  EXPECT_EQ(kShield - stats_->Shield(), 8) << "4 a box over 10 frames";
  EXPECT_EQ(left->Strength(), 45);
  EXPECT_EQ(right->Strength(), 45);
  EXPECT_FLOAT_EQ(Glow(), settings_.fresnelPower + 20 * 6.f / 64.f);
  EXPECT_EQ(Count(ff::Audio::History(), "Block touch"), 20);
}

TEST_F(ContactTest, OneOfTwoBoxesDiesAndTheRowsGoAgainUntilTheNextBox) {
  BlockCell* weak = MakeCell({-10, 20, 0}, BlockType::Box, 1);
  BlockCell* strong = MakeCell({10, 20, 0}, BlockType::Box, 100);
  Step(2);
  ASSERT_TRUE(weak->isDead);
  ASSERT_EQ(Listed(), 1u);
  EXPECT_EQ(ship_->targets[0].Get(), strong);
  EXPECT_TRUE(ctrl_->rowCanMove) << "the rows advance again at once";
  EXPECT_TRUE(ship_->InContact());
  Step(3);
  EXPECT_TRUE(ctrl_->rowCanMove);
  EXPECT_LT(strong->Strength(), 100) << "the other box is still pressed";
  CellOnShip(0, BlockType::Box, 100);
  Step();
  EXPECT_FALSE(ctrl_->rowCanMove) << "a new box stops them again";
  EXPECT_EQ(Listed(), 2u);
}

TEST_F(ContactTest, BoxesDyingTogetherLeaveTheListAndTheOthersStay) {
  // Listed in this order, one a frame.
  BlockCell* first = MakeCell({-12, 20, 0}, BlockType::Box, 100);
  Step();
  BlockCell* middle = MakeCell({0, 33, 0}, BlockType::Box, 100);
  Step();
  BlockCell* last = MakeCell({12, 20, 0}, BlockType::Box, 100);
  Step();
  ASSERT_EQ(Listed(), 3u);
  ASSERT_EQ(ship_->targets[1].Get(), middle);
  // The first and the last die in the next frame.
  for (BlockCell* c : {first, last}) {
    c->SetStrength(1);
    c->getDmg = 0.5f;
  }
  ff::Log::StartCapture();
  Step();
  const auto lines = ff::Log::StopCapture();
  ASSERT_TRUE(first->isDead && last->isDead);
  ASSERT_EQ(Listed(), 1u);
  EXPECT_EQ(ship_->targets[0].Get(), middle);
  std::vector<std::string> removed;
  for (const auto& l : lines)
    if (l.rfind("remove ", 0) == 0) removed.push_back(l);
  EXPECT_EQ(removed, (std::vector<std::string>{"remove 0", "remove 2"})) << "indices before the removal";
}

TEST_F(ContactTest, PressingShakesTheCamera) {
  world_->BeginBatch();
  ff::GameObject* rig = world_->CreateObject("CameraRig");
  rig->AddComponent<Script::CameraRig>();
  ff::GameObject* cam = world_->CreateObject("Camera", rig);
  world_->EndBatch();
  ff::FeedbackPlayer* shake = AddCameraShake(cam, settings_);
  CellOnShip(0, BlockType::Box, 100);
  Step();
  EXPECT_EQ(manager_->feedback.Get(), shake) << "found on the camera holder";
  EXPECT_TRUE(shake->IsPlaying());
  Step(3);
  EXPECT_TRUE(shake->IsPlaying());
}

TEST_F(ContactTest, ADisabledShipLetsGoOfItsBoxes) {
  CellOnShip(0, BlockType::Box, 100);
  Step();
  ASSERT_EQ(Listed(), 1u);
  ASSERT_FALSE(ctrl_->rowCanMove);
  ship_->SetEnabled(false);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_TRUE(ctrl_->rowCanMove) << "no box is pressed any more";
  EXPECT_FALSE(ship_->InContact());
  // Enabled again over the same box: it is a new contact, listed once.
  ship_->SetEnabled(true);
  ship_->gameObject()->GetComponent<ff::BoxCollider>()->Refresh();
  Step(2);
  EXPECT_EQ(Listed(), 1u);
}

TEST_F(ContactTest, NoContactWhileTheShipCannotWalk) {
  ship_->canWalk = false;
  BlockCell* box = CellOnShip(0, BlockType::Box, 10);
  BlockCell* energy = MakeCell({10, 20, 0}, BlockType::Energy, 5);
  Step(3);
  EXPECT_EQ(Listed(), 0u);
  EXPECT_EQ(stats_->Shield(), kShield);
  EXPECT_EQ(box->Strength(), 10);
  EXPECT_TRUE(energy->energy->activeSelf());
}

TEST_F(ContactTest, ASpentShieldEndsTheShip) {
  ASSERT_EQ(ship_->overEffect.size(), 1u);
  ship_->overEffect[0]->playOnEnable = false;  // shown by the loss itself, however it was authored
  stats_->SetShield(1);
  CellOnShip(0, BlockType::Box, 100);
  Step(3);
  EXPECT_FALSE(ship_->isDead);
  Step();  // the fourth charge reaches 1
  EXPECT_EQ(stats_->Shield(), 0);
  EXPECT_TRUE(ship_->isDead);
  EXPECT_FALSE(ship_->ShipModel()->activeSelf());
  EXPECT_FALSE(ship_->ShieldBubble()->activeSelf());
  EXPECT_FALSE(ship_->shieldTip->gameObject()->activeSelf());
  EXPECT_FALSE(ship_->gameObject()->GetComponent<ff::BoxCollider>()->enabled());
  EXPECT_TRUE(ship_->overEffect[0]->gameObject()->activeSelf());
  EXPECT_TRUE(ship_->overEffect[0]->IsPlaying());
  EXPECT_EQ(ship_->overEffect[0]->transform().Position().x, ShipAt().x);
  EXPECT_FALSE(ship_->InContact());
  // A dead ship presses nothing more.
  const int before = Count(ff::Audio::History(), "Block touch");
  Step(5);
  EXPECT_EQ(Count(ff::Audio::History(), "Block touch"), before);
}

}  // namespace
}  // namespace fftest
