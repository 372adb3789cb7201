#include "rush/course/block_spawner.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/log.h"
#include "platform/random.h"
#include "rush/course/rush_manager.h"

namespace Rush {

namespace {
// A refilled random row reuses at most this many of its cells and grows to at most this many.
constexpr int kMostRefilledCells = 4;
}  // namespace

void BlockSpawner::Awake() {
  scratch.reserve(8);
  fullRowPool.reserve(8);
  RushManager* manager = RushManager::Instance();
  if (!manager || !manager->spawnerData) {
    ff::Log::Error("BlockSpawner: no rush manager with a tuning record; the course stays empty");
    return;
  }
  manager->RegisterBlockSpawner(this);
  spawnData = manager->spawnerData;
  UpdateSpawnData();
  for (int k = 0; k < rowBase; ++k) {
    spawnIndex = k;
    GenerateBlockList(manager->GetRowType(k));
  }
}

void BlockSpawner::UpdateSpawnData() {
  if (!spawnData) return;
  const RushSpawn_SO& d = *spawnData;
  rrLv = d.randomBlockCount;
  blockMinStrength = d.minBlockNum;
  blockMaxStrength = 2 * d.minBlockNum;
  blockMinEnergy = d.minEnergy;
  blockMaxEnergy = d.maxEnergy;
  blockRatio = d.blockNumRatio;
  blockStrengthBoost = d.blockStrengthBosst;
}

ff::Vector3 BlockSpawner::SpawnPoint(int col) const {
  if (col >= 0 && static_cast<size_t>(col) < spawnerPos.size())
    if (auto* p = spawnerPos[static_cast<size_t>(col)].Get()) return p->transform.Position();
  return transform().Position();
}

BlockRow* BlockSpawner::NewRow() {
  ff::GameObject* go = blockRow.Clone(transform().Position(), ff::Quaternion::Identity());
  BlockRow* row = go ? go->GetComponent<BlockRow>() : nullptr;
  if (!row) {
    ff::Log::Error("BlockSpawner: the row template has no BlockRow");
    if (go) ff::Destroy(go);
    return nullptr;
  }
  ++rowsMade;
  return row;
}

// A cell at column col's spawn point, made a child of the row there.
BlockCell* BlockSpawner::NewCell(BlockRow* row, int col) {
  ff::GameObject* go = blockPrefab.Clone(SpawnPoint(col), ff::Quaternion::Identity());
  BlockCell* cell = go ? go->GetComponent<BlockCell>() : nullptr;
  if (!cell) {
    ff::Log::Error("BlockSpawner: the cell template has no BlockCell");
    if (go) ff::Destroy(go);
    return nullptr;
  }
  go->SetParent(row->gameObject(), true);
  ++cellsMade;
  return cell;
}

BlockCell* BlockSpawner::GrowCell(BlockRow* row, int col) {
  BlockCell* cell = reuseCells ? TakeSpare(row) : nullptr;
  if (!cell) return NewCell(row, col);
  // Where and how a clone would stand: at the column's spawn point, unturned, shown.
  ff::Transform& t = cell->transform();
  t.SetPosition(SpawnPoint(col));
  t.SetRotation(ff::Quaternion::Identity());
  cell->ResetToTemplate();
  return cell;
}

BlockCell* BlockSpawner::TakeSpare(BlockRow* row) {
  ff::GameObject* home = row->gameObject();
  while (!spares.empty()) {
    // The row's own spare first: it is already its child.
    size_t pick = spares.size() - 1;
    for (size_t i = 0; i < spares.size(); ++i) {
      const BlockCell* c = spares[i].cell.Get();
      if (c && c->gameObject()->parent() == home) {
        pick = i;
        break;
      }
    }
    const Spare spare = spares[pick];
    spares[pick] = spares.back();
    spares.pop_back();
    BlockCell* cell = spare.cell.Get();
    if (!cell) continue;
    ff::GameObject* from = cell->gameObject()->parent();
    if (BlockRow* owner = from ? from->GetComponent<BlockRow>() : nullptr)
      std::erase_if(owner->spareCells, [cell](const ff::Ref<BlockCell>& c) { return c.Get() == cell; });
    if (from != home) cell->gameObject()->SetParent(home, true);
    if (!spare.listed) ++cellsMade;
    return cell;
  }
  return nullptr;
}

void BlockSpawner::MakeSpares(BlockRow* row) {
  if (!reuseCells || !row) return;
  // A row of n cells can gain 4 - n, and one of five can drop one: room for four a row.
  spareRoom += kMostRefilledCells;
  spares.reserve(spareRoom);
  for (int k = static_cast<int>(row->cells.size()); k < kMostRefilledCells; ++k) {
    ff::GameObject* go = blockPrefab.Clone(row->transform().Position(), ff::Quaternion::Identity());
    BlockCell* cell = go ? go->GetComponent<BlockCell>() : nullptr;
    if (!cell) {
      if (go) ff::Destroy(go);
      return;
    }
    go->SetParent(row->gameObject(), true);
    go->SetActive(false);
    row->spareCells.emplace_back(cell);
    spares.push_back({ff::Ref<BlockCell>(cell), false});
  }
}

void BlockSpawner::Queue(BlockRow* row) {
  if (RushManager* manager = RushManager::Instance()) {
    manager->RegistBlockList(row);
  } else {
    row->isPass = false;
    row->transform().SetPosition(transform().Position());
  }
}

void BlockSpawner::GenerateBlockList(EBlockRow rowType) {
  switch (rowType) {
    case EBlockRow::Full: GenerateFullRow(); break;
    case EBlockRow::HalfLeft: GenerateHalfRow(true); break;
    case EBlockRow::HalfRight: GenerateHalfRow(false); break;
    case EBlockRow::Random: GenerateRandomRow(); break;
    case EBlockRow::Empty: break;
  }
}

void BlockSpawner::GenerateFullRow() {
  // A full row that left comes back as the new one, looking as the template does.
  while (!fullRowPool.empty()) {
    BlockRow* row = fullRowPool.back().Get();
    fullRowPool.pop_back();
    if (!row) continue;
    row->gameObject()->SetActive(true);
    for (auto& cell : row->cells)
      if (BlockCell* c = cell.Get()) c->ResetToTemplate();
    row->type = EBlockRow::Full;
    Queue(row);
    return;
  }
  BlockRow* row = NewRow();
  if (!row) return;
  for (int c = 0; c < colCount; ++c)
    if (BlockCell* cell = NewCell(row, c)) row->cells.emplace_back(cell);
  row->type = EBlockRow::Full;
  Queue(row);
}

void BlockSpawner::GenerateHalfRow(bool left) {
  BlockRow* row = NewRow();
  if (!row) return;
  for (int i = 0; static_cast<float>(i) < static_cast<float>(colCount) * 0.5f; ++i) {
    const int c = left ? i : colCount - 1 - i;
    if (BlockCell* cell = NewCell(row, c)) {
      cell->Index = c;
      row->cells.emplace_back(cell);
    }
  }
  row->type = left ? EBlockRow::HalfLeft : EBlockRow::HalfRight;
  CheckAndReGisteRow(row);
  row->GenerateBarrier(hRowBrCount);
}

void BlockSpawner::GenerateRandomRow() {
  BlockRow* row = NewRow();
  if (!row) return;
  int q = rrCellMin + ff::Random::Range(1, rrCellGrowth);
  for (int i = 0; i < colCount; ++i) {
    if (q < 1) continue;
    // Once as many columns remain as cells, the bound makes the draw certain (or skips it).
    const int r = ff::Random::Range(0, colCount - q + 1);
    if (r <= i) {
      const int c = rOnLeft ? i : colCount - 1 - i;
      if (BlockCell* cell = NewCell(row, c)) {
        cell->Index = c;
        row->cells.emplace_back(cell);
      }
      --q;
    }
  }
  rOnLeft = !rOnLeft;
  row->type = EBlockRow::Random;
  CheckAndReGisteRow(row);
  row->GenerateBarrier(rRowBrCount);
  MakeSpares(row);
}

void BlockSpawner::ReGenerateRow(BlockRow* row, EBlockRow type) {
  if (!row) return;
  UpdateSpawnData();
  if (RushManager* manager = RushManager::Instance()) spawnIndex = manager->rowPassCount;
  switch (type) {
    case EBlockRow::Full:
      // The row that left is switched off and is what the new full row is made from.
      row->gameObject()->SetActive(false);
      fullRowPool.emplace_back(row);
      GenerateFullRow();
      break;
    case EBlockRow::HalfLeft:
    case EBlockRow::HalfRight: GenerateHalfRow(row); break;
    case EBlockRow::Random: GenerateRandomRow(row); break;
    case EBlockRow::Empty: break;
  }
}

void BlockSpawner::GenerateHalfRow(BlockRow* row) {
  CheckAndReGisteRow(row);
  row->GenerateBarrier(eRowBrCount);
}

void BlockSpawner::GenerateRandomRow(BlockRow* row) {
  const int n = static_cast<int>(row->cells.size());
  int b = std::min(kMostRefilledCells, n);
  int add = (b < rrLv && rrLv <= kMostRefilledCells) ? rrLv - b : 0;
  const float rowY = row->transform().Position().y;
  scratch.clear();
  for (int i = 0; i < colCount; ++i) {
    const int c = rOnLeft ? i : colCount - 1 - i;
    if (b > 0) {
      const int r = ff::Random::Range(0, colCount - add - b + 1);
      if (r <= i) {
        // The old cells are reused from the end of the old list backwards.
        BlockCell* cell = row->cells[static_cast<size_t>(b - 1)].Get();
        if (cell) {
          cell->Index = c;
          const ff::Vector3 at = SpawnPoint(c);
          ff::Transform& t = cell->transform();
          t.SetPosition({at.x, t.Position().y, at.z});
          scratch.emplace_back(cell);
        }
        --b;
      }
    } else if (i >= n && add >= 1) {
      const int r = ff::Random::Range(0, colCount - add + 1);
      if (r <= i) {
        if (BlockCell* cell = GrowCell(row, c)) {
          cell->Index = c;
          const ff::Vector3 at = SpawnPoint(c);
          cell->transform().SetPosition({at.x, rowY, at.z});
          scratch.emplace_back(cell);
        }
        --add;
      }
    }
  }
  rOnLeft = !rOnLeft;
  // A five-cell row reuses four: the fifth is switched off (a row of four never grows again),
  // so it is neither seen nor touched, and waits as a spare for another row.
  for (int i = std::min(kMostRefilledCells, n); i < n; ++i) {
    if (BlockCell* cell = row->cells[static_cast<size_t>(i)].Get()) {
      cell->gameObject()->SetActive(false);
      row->spareCells.emplace_back(cell);
      if (reuseCells) spares.push_back({ff::Ref<BlockCell>(cell), true});
    }
  }
  row->cells.swap(scratch);
  scratch.clear();
  CheckAndReGisteRow(row);
  row->GenerateBarrier(rRowBrCount);
}

void BlockSpawner::GenerateFullRow(BlockRow* row) {
  if (row) Queue(row);
}

void BlockSpawner::CheckAndReGisteRow(BlockRow* row) {
  if (!row || !spawnData) return;
  const size_t n = row->cells.size();
  const bool energy = spawnIndex % spawnData->energyRow == 0;
  // ceil(n / ratio) in single precision; a ratio of 0 (an infinite quotient) allows every cell.
  const float quotient = std::ceil(static_cast<float>(n) / blockRatio);
  int32_t limit = (!std::isfinite(quotient) || quotient >= 2147483648.f) ? INT32_MAX : static_cast<int32_t>(quotient);
  for (size_t i = 0; i < n; ++i) {
    const int32_t v = ff::Random::Range(blockMinStrength, blockMaxStrength);
    const int32_t r = ff::Random::Range(0, limit);
    BlockCell* cell = row->cells[i].Get();
    if (!cell) continue;
    if (limit > 0 && r > static_cast<int32_t>(i)) {
      cell->SetStrength(v);
    } else {
      // High strength: each one makes the next more likely.
      cell->SetStrength(static_cast<int32_t>(std::trunc(blockStrengthBoost * static_cast<float>(v))));
      --limit;
    }
    // The cell would be shown here and hidden again below with the whole row: it stays hidden.
    cell->ChangeType(BlockType::Box);
  }
  if (energy && n >= 1) GenerateEnergy(row);
  row->HideBlcok();
  Queue(row);
}

void BlockSpawner::GenerateEnergy(BlockRow* row) {
  if (row && spawnData) row->GenerateEnergy(spawnData->minEnergy, spawnData->maxEnergy);
}

}  // namespace Rush
