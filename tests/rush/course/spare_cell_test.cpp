// Growing random rows take their new cells from the spawner's spare cells instead of cloning:
// a used spare is what a fresh clone is, and the course plays the same with or without spares
// (an endless run in the whole game scene allocating nothing while its rows grow is in
// tests/game/endless_run_alloc_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

// Everything of a cell that a fresh clone sets and a filling or the ship may change, and what
// the cell then does when shown, pressed, touched and hidden.
struct CellState {
  int32_t index = 0, tier = 0, strength = 0, energyCount = 0, material = -1;
  int type = 0;
  float getDmg = 0, fontSize = 0;
  std::vector<int> flags;  // shown, looks, holder, pieces, effects, trigger
  std::string strengthText, energyText;
  ff::Color textColor, outlineColor;
  ff::Vector3 position, localScale;
  float rotation[4] = {};
  std::string name, tag;
  // Behaviour: trigger enters while shown, damage steps until destroyed, touchable after
  // hiding, the looks after turning into energy.
  int enters = 0, hitsToDie = 0;
  bool touchableHidden = true, boxAfterEnergy = true;

  bool operator==(const CellState& o) const {
    return index == o.index && tier == o.tier && strength == o.strength && energyCount == o.energyCount &&
           material == o.material && type == o.type && getDmg == o.getDmg && fontSize == o.fontSize &&
           flags == o.flags && strengthText == o.strengthText && energyText == o.energyText &&
           textColor == o.textColor && outlineColor == o.outlineColor && position == o.position &&
           localScale == o.localScale && std::equal(rotation, rotation + 4, o.rotation) && name == o.name &&
           tag == o.tag && enters == o.enters && hitsToDie == o.hitsToDie && touchableHidden == o.touchableHidden &&
           boxAfterEnergy == o.boxAfterEnergy;
  }
};

std::ostream& operator<<(std::ostream& os, const CellState& s) {
  os << "index " << s.index << " tier " << s.tier << " strength " << s.strength << " energy " << s.energyCount
     << " material " << s.material << " type " << s.type << " getDmg " << s.getDmg << " font " << s.fontSize
     << " texts '" << s.strengthText << "' '" << s.energyText << "' colour " << s.textColor.r << "," << s.textColor.g
     << " flags";
  for (int f : s.flags) os << f;
  os << " pos " << s.position.x << "," << s.position.y << " enters " << s.enters << " hits " << s.hitsToDie
     << " touchableHidden " << s.touchableHidden << " boxAfterEnergy " << s.boxAfterEnergy;
  return os;
}

CellState StateOf(const BlockCell& c, const BlockRow& row) {
  CellState s;
  s.index = c.Index;
  s.tier = c.tier;
  s.strength = c.Strength();
  s.energyCount = c.EnergyCount();
  s.type = static_cast<int>(c.type);
  s.getDmg = c.getDmg;
  const ff::MaterialPtr& mat = c.boxCube->GetComponent<ff::Renderer>()->material;
  for (size_t i = 0; i < c.mats.size(); ++i)
    if (c.mats[i] == mat) s.material = static_cast<int>(i);
  auto on = [&s](const ff::GameObject* g) { s.flags.push_back(g->activeSelf() ? 1 : 0); };
  on(c.gameObject());
  on(c.box.Get());
  on(c.boxCube.Get());
  on(c.energy.Get());
  on(c.brObj.Get());
  for (auto& p : c.barriers) on(p.Get());
  on(c.crashEffect->gameObject());
  on(c.boxCollidEffect->gameObject());
  on(c.blockCollider->gameObject());
  s.flags.push_back(c.blockCollider->enabled());
  s.flags.push_back(c.Touchable());
  s.flags.push_back(c.isDead);
  s.flags.push_back(c.crashEffect->IsPlaying());
  s.flags.push_back(c.boxCollidEffect->IsPlaying());
  s.flags.push_back(c.gameObject()->parent() == row.gameObject());
  s.strengthText = c.strengthText->text;
  s.energyText = c.energyText->text;
  s.textColor = c.strengthText->color;
  s.outlineColor = c.strengthText->outlineColor;
  s.fontSize = c.strengthText->fontSize;
  s.position = c.transform().Position();
  s.localScale = c.transform().localScale;
  const ff::Quaternion q = c.transform().Rotation();
  s.rotation[0] = q.x;
  s.rotation[1] = q.y;
  s.rotation[2] = q.z;
  s.rotation[3] = q.w;
  s.name = c.gameObject()->name;
  s.tag = c.gameObject()->tag;
  return s;
}

class SpareCell : public CourseTest {
 protected:
  // A run whose first row has five random cells and whose second has two. The five-cell row's
  // fifth cell goes through all a filling and the ship can do to a cell, the row is refilled
  // with four (the fifth left over), then the two-cell row grows by one. reuse: the new cell is
  // the used fifth; otherwise a clone. Returns the new cell's state and what it does.
  CellState GrownCell(bool reuse, bool* tookTheUsedCell) {
    NewWorld();
    ff::Random::Seed(31337);
    content_ = MakeRushContent();
    content_.spawn.minBlockCount = 5;
    content_.spawn.randomBlockCount = 1;
    content_.queue.queueList = {EBlockRow::Random};
    content_.spawner.rowBase = 1;
    MakeGameManager(1);
    BuildRun();
    BlockSpawner* spawner = parts_.spawner;
    BlockRow* five = manager_->GetBlockRow();
    EXPECT_EQ(five->cells.size(), 5u);
    // The second row, for an empty queue, made without spares of its own: it must take the
    // used one.
    spawner->reuseCells = false;
    spawner->rrCellMin = 1;
    spawner->GenerateRandomRow();
    spawner->reuseCells = reuse;
    BlockRow* two = manager_->GetBlockRow();
    EXPECT_EQ(two->cells.size(), 2u);

    five->BlockSetOn();
    five->BarrierSetOn();
    BlockCell* used = five->cells[4].Get();
    used->brObj->SetActive(true);
    for (auto& p : used->barriers) p->SetActive(true);
    used->ChangeType(BlockType::Energy);
    used->SetEnergyCount(77);
    used->energy->SetActive(false);  // picked up
    used->Touched();
    used->ChangeType(BlockType::Box);
    used->SetStrength(123456);  // a long number: smaller digits, another colour
    used->SetStrength(1);
    used->GetDamage(0.5f);
    used->GetDamage(0.5f);  // destroyed with 1.0 still pending: box hidden, burst flying, trigger off
    used->isDead = true;
    used->tier = 3;
    used->boxCollidEffect->gameObject()->SetActive(true);
    used->boxCollidEffect->Play();
    EXPECT_TRUE(used->crashEffect->IsPlaying());
    EXPECT_GT(used->getDmg, 0.f);
    EXPECT_FALSE(used->Touchable());

    five->transform().SetPosition({0, -150, 0});
    five->HideBarrier();
    spawner->ReGenerateRow(five, EBlockRow::Random);
    EXPECT_EQ(five->cells.size(), 4u);

    std::vector<BlockCell*> before;
    for (auto& c : two->cells) before.push_back(c.Get());
    two->transform().SetPosition({0, -130, 0});
    manager_->spawnerData->randomBlockCount = 3;
    spawner->ReGenerateRow(two, EBlockRow::Random);
    EXPECT_EQ(two->cells.size(), 3u);
    BlockCell* grown = nullptr;
    for (auto& c : two->cells)
      if (std::find(before.begin(), before.end(), c.Get()) == before.end()) grown = c.Get();
    if (!grown) {
      ADD_FAILURE() << "no new cell";
      return {};
    }
    *tookTheUsedCell = grown == used;
    CellState s = StateOf(*grown, *two);

    // In play: the row shown and brought to a ship standing on the new cell's column.
    two->BlockSetOn();
    two->transform().SetPosition({0, 0, 0});
    ff::GameObject* shipObject = world_->CreateObject("Ship");
    shipObject->transform.SetPosition({grown->transform().Position().x, 0, 0});
    TouchingShip* ship = AddShipBody(shipObject);
    Frames(3, 0.02f);
    s.enters = 0;
    for (auto& t : ship->targets) s.enters += t.Get() == grown;
    ship->SetEnabled(false);  // the presses below are counted here
    int hits = 0;
    while (!grown->GetDamage(0.4f) && hits < 1000) ++hits;
    s.hitsToDie = hits;
    grown->ChangeType(BlockType::Energy);
    s.boxAfterEnergy = grown->box->activeSelf();
    two->HideBlcok();
    s.touchableHidden = grown->Touchable();
    return s;
  }
};

TEST_F(SpareCell, AUsedSpareIsWhatAFreshCloneIs) {
  bool took = false;
  const CellState spare = GrownCell(true, &took);
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(took) << "the growing row did not take the used cell";
  bool tookClone = true;
  const CellState clone = GrownCell(false, &tookClone);
  ASSERT_FALSE(HasFailure());
  EXPECT_FALSE(tookClone);
  EXPECT_EQ(spare, clone);
  // What both do, in absolute terms: touched once when shown in the ship's way, a box of its
  // filled strength worn down, no box left shown as energy, untouchable once hidden.
  EXPECT_EQ(clone.enters, 1);
  EXPECT_GT(clone.hitsToDie, 0);
  EXPECT_FALSE(clone.boxAfterEnergy);
  EXPECT_FALSE(clone.touchableHidden);
}

// The course frame by frame, folded into one number per frame.
class SpareCourse : public CourseTest {
 protected:
  std::vector<uint64_t> Play(const RushContent& content, uint64_t seed, bool reuse, int frames, size_t* clonedInPlay) {
    NewWorld();
    content_ = content;
    ff::Random::Seed(seed);
    MakeGameManager(1);
    BuildRun();
    parts_.spawner->reuseCells = reuse;
    ff::GameObject* go = world_->CreateObject("PlayerShip", game_);
    ship_ = go->AddComponent<PlayerController>();
    TouchingShip* presser = AddShipBody(go);
    presser->shield = 1'000'000'000;
    presser->force = 60;  // keeps the rows going round however strong the boxes grow
    presser->dmgSpeed = 2;
    world_->Frame(0);
    const size_t objects = world_->liveObjectCount();
    const size_t rows = parts_.spawner->RowObjectCount();
    std::vector<uint64_t> out;
    for (int i = 0; i < frames; ++i) {
      world_->Frame(1.f / 60.f);
      uint64_t h = 1469598103934665603ull;
      auto mix = [&h](int64_t v) { h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
      const RowQueue& inPlay = parts_.controller->Rows();
      for (size_t r = 0; r < inPlay.size(); ++r) {
        const BlockRow& row = *inPlay[r];
        mix(static_cast<int64_t>(row.type));
        mix(static_cast<int64_t>(row.transform().Position().y * 64));
        mix(row.BrIndex());
        for (auto& cell : row.cells) {
          mix(cell->Index);
          mix(static_cast<int64_t>(cell->transform().Position().x * 64));
          mix(static_cast<int64_t>(cell->transform().Position().y * 64));
          mix(cell->Strength());
          mix(static_cast<int64_t>(cell->type));
          mix(cell->EnergyCount());
          mix(static_cast<int64_t>(cell->getDmg * 1e6));
          mix(cell->Touchable());
          mix(cell->gameObject()->activeSelf());
          mix(cell->box->activeSelf());
          mix(cell->energy->activeSelf());
          for (auto& piece : cell->barriers) mix(piece->activeSelf() ? 1 : 0);
        }
      }
      mix(manager_->rowPass);
      mix(presser->shield);
      mix(presser->enters);
      out.push_back(h);
    }
    // Rows made during the run (an empty queue) bring their cells and spares with them.
    *clonedInPlay = parts_.spawner->RowObjectCount() == rows ? world_->liveObjectCount() - objects : 0;
    return out;
  }
};

TEST_F(SpareCourse, PlaysTheSameWithOrWithoutSpares) {
  struct Case {
    const char* what;
    int minBlockCount;  // 3 and more: five-cell rows that leave a cell over
    int rowBase;        // few: the queue runs dry and random rows are made in play
    bool grows;         // refilled rows gain cells
  };
  const Case cases[] = {{"shipped", 0, 0, true}, {"five-cell rows", 3, 0, false}, {"rows made in play", 0, 3, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RushContent content;
    std::string error;
    ASSERT_TRUE(LoadRushContent(std::string(FF_SOURCE_DIR) + "/content", &content, &error)) << error;
    if (k.minBlockCount) content.spawn.minBlockCount = k.minBlockCount;
    if (k.rowBase) content.spawner.rowBase = k.rowBase;
    size_t clonedWith = 0, clonedWithout = 0;
    const auto with = Play(content, 4711, true, 60 * 150, &clonedWith);
    const size_t rowsWith = parts_.spawner->RowObjectCount();
    const auto without = Play(content, 4711, false, 60 * 150, &clonedWithout);
    EXPECT_EQ(parts_.spawner->RowObjectCount(), rowsWith);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i) ASSERT_EQ(with[i], without[i]) << "frame " << i;
    EXPECT_GT(manager_->rowPass, 60);
    if (!k.rowBase) {
      EXPECT_EQ(clonedWith, 0u) << "cells were cloned in play although spares were made";
      if (k.grows) {
        EXPECT_GT(clonedWithout, 0u) << "the rows never grew: nothing shown";
      }
    }
  }
}

}  // namespace
}  // namespace fftest
