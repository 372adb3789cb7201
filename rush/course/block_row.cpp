/*
 * Switches a row's cells and barrier on and off, and draws which cell carries the barrier and
 * which the energy. GenerateBarrier stores the drawn position in brIndex, and BarrierSetOn and
 * HideBarrier then act on that cell alone. Pieces are chosen while the row is being filled but
 * show only once their holder and their cell are switched on too.
 */
#include "rush/course/block_row.h"

#include "platform/random.h"

namespace Rush {

namespace {
void Show(const ff::Ref<ff::GameObject>& go, bool on) {
  if (auto* g = go.Get(); g && g->activeSelf() != on) g->SetActive(on);
}
void Show(ff::GameObject* g, bool on) {
  if (g && g->activeSelf() != on) g->SetActive(on);
}
}  // namespace

void BlockRow::Awake() {
  // Room for a whole lane's width, so refills never grow the lists.
  cells.reserve(8);
  spareCells.reserve(8);
}

BlockCell* BlockRow::BarrierCell() const {
  if (brIndex < 0 || static_cast<size_t>(brIndex) >= cells.size()) return nullptr;
  return cells[static_cast<size_t>(brIndex)].Get();
}

void BlockRow::GenerateBarrier(int brCount) {
  if (cells.empty()) return;
  brIndex = ff::Random::Range(0, static_cast<int>(cells.size()));
  BlockCell* c = BarrierCell();
  if (!c) return;
  const int n = static_cast<int>(c->barriers.size());
  // At an edge column only every second piece can be used, so each piece still to place takes two
  // off the draw's bound instead of one. With 6 pieces and k = 2 in column 0, r is 0 or 1, so
  // pieces 2 and 4 both show.
  const int e = (c->Index == 0 || c->Index == 4) ? 2 : 1;
  int k = brCount;
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 1 && c->Index == 0) continue;  // left-hand piece against the left wall
    if (k < 1) continue;
    if (i % 2 == 0 && c->Index == 4) continue;  // right-hand piece against the right wall
    // Later pieces are ever more likely to show; piece 0 never does (r < 0 cannot be drawn).
    const int r = ff::Random::Range(0, n - e * k);
    if (r < i) {
      Show(c->barriers[static_cast<size_t>(i)], true);
      --k;
    }
  }
}

void BlockRow::BarrierSetOn() {
  if (BlockCell* c = BarrierCell()) Show(c->brObj, true);
}

// Must run before a refill changes cells or brIndex, or the old cell's pieces stay switched on.
void BlockRow::HideBarrier() {
  BlockCell* c = BarrierCell();
  if (!c) return;
  Show(c->brObj, false);
  for (auto& piece : c->barriers) Show(piece, false);
}

void BlockRow::HideBlcok() {
  for (auto& cell : cells)
    if (BlockCell* c = cell.Get()) Show(c->gameObject(), false);
}

void BlockRow::BlockSetOn() {
  for (auto& cell : cells)
    if (BlockCell* c = cell.Get()) Show(c->gameObject(), true);
}

void BlockRow::GenerateEnergy(int min, int max) {
  if (cells.empty()) return;
  const int a = ff::Random::Range(0, static_cast<int>(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    BlockCell* c = cells[i].Get();
    if (!c) continue;
    if (static_cast<int>(i) == a) {
      c->ChangeType(BlockType::Energy);
      c->SetEnergyCount(ff::Random::Range(min, max));
    } else {
      c->ChangeType(BlockType::Box);
    }
  }
}

void BlockRow::SetCellSize() {
  for (auto& cell : cells) (void)cell;
}

}  // namespace Rush
