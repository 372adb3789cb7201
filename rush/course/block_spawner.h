#pragma once
// Builds the rows of a run and refills them. At the rush game's creation it builds the opening
// rows from the opening list; afterwards the rush manager hands it every row that left the
// bottom of the lane, and it refills that row (new strengths, perhaps new columns, a barrier,
// perhaps an energy cell) and queues it again. When the queue runs dry it builds one more
// random row. Every draw comes from the game's one generator, in the order written below, so a
// seed replays the same course.
//
// Rows are built once and recycled: a full row that left goes into a pool and comes back as
// the next full row. Cells too: a refilled random row grows to at most four cells, so each new
// random row is made with the cells it can still gain, switched off on the row as spares, and
// the cell that a refilled five-cell random row no longer lists joins the spares on its row. A
// growing row takes its new cells from the spares (its own first, so no row's child list
// grows), set back to what a fresh clone is; it clones only when there is none. So a long run
// holds a bounded number of row and cell objects (a random row at most five cells), none of
// them invisible and touchable, and steady refills allocate nothing. Taking a spare instead of
// cloning draws nothing and changes nothing the rules see: a seed replays the same course.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/order.h"
#include "platform/scene.h"
#include "rush/course/block_row.h"
#include "rush/course/rush_data.h"

namespace Rush {

class BlockSpawner : public ff::Component {
 public:
  // Fields in declared order. Templates, counts and spawn points are editor values.
  std::shared_ptr<RushSpawn_SO> spawnData;  // the run's working tuning copy, from the manager
  ff::Template blockRow;                    // the row template (carries a BlockRow)
  ff::Template blockPrefab;                 // the cell template (carries a BlockCell)
  ff::Template barrierPrefab, energyPrefab, emptyPrefab;  // no rule uses them
  int32_t colCount = 5;                     // columns of the lane; the rules expect 5
  int32_t rowBase = 0;                      // opening rows built at creation
  std::vector<ff::Ref<ff::GameObject>> spawnerPos;  // each column's spawn point, column 0 first
  int32_t rrCellMin = 0;      // least cells of a new random row (the manager sets it)
  int32_t rrCellCount = 0;    // no rule uses it
  int32_t rrCellGrowth = 0;   // exclusive bound of a new random row's extra (the manager sets it)
  int32_t rrLv = 0;           // the size refilled random rows grow towards
  int32_t rrLvUpNeed = 0;     // no rule reads it
  int32_t blockMinStrength = 0;  // drawn strengths: [blockMinStrength, blockMaxStrength)
  int32_t blockMaxStrength = 0;
  int32_t blockMinEnergy = 0, blockMaxEnergy = 0;  // copies; the energy rule reads spawnData
  float blockRatio = 0;
  float blockStrengthBoost = 0;
  int32_t eRowBrCount = 0;    // barrier pieces of a refilled half row
  int32_t sRowBrCount = 0;    // no rule uses it
  int32_t rRowBrCount = 0;    // barrier pieces of a random row, new or refilled
  int32_t hRowBrCount = 0;    // barrier pieces of a new half row
  int32_t spawnIndex = 0;     // decides whether the row being filled gets an energy cell
  // New cells of a growing random row come from the spares (see the top of this file); off,
  // every new cell is cloned and no spares are made. The run is the same either way.
  bool reuseCells = true;

  int ExecutionOrder() const override { return Script::order::BlockSpawner; }
  // The creation step: registers with the rush manager and builds the opening rows.
  void Awake() override;

  // The tuning the fills use, from spawnData (at creation and at each refill).
  void UpdateSpawnData();
  // Builds one new row of that kind; Empty builds nothing.
  void GenerateBlockList(EBlockRow rowType);
  void GenerateFullRow();
  void GenerateHalfRow(bool left);
  void GenerateRandomRow();
  // Refills and queues a row that left the lane.
  void ReGenerateRow(BlockRow* row, EBlockRow type);
  void GenerateHalfRow(BlockRow* row);
  void GenerateRandomRow(BlockRow* row);
  // Queues the row again, unchanged; nothing calls it.
  void GenerateFullRow(BlockRow* row);
  // Strengths, energy, hiding and queueing of a filled row.
  void CheckAndReGisteRow(BlockRow* row);
  void GenerateEnergy(BlockRow* row);

  // Row objects this spawner has made, and cell objects that have joined them (cloned for a
  // row or taken from the spares made ahead; tests: bounded).
  size_t RowObjectCount() const { return rowsMade; }
  size_t CellObjectCount() const { return cellsMade; }
  // Spare cells waiting, switched off on their rows, for a growing row.
  size_t SpareCellCount() const { return spares.size(); }

 private:
  ff::Vector3 SpawnPoint(int col) const;
  BlockRow* NewRow();
  BlockCell* NewCell(BlockRow* row, int col);
  // A new cell of a growing row at column col: a spare set back to a fresh clone, else a clone.
  BlockCell* GrowCell(BlockRow* row, int col);
  BlockCell* TakeSpare(BlockRow* row);
  // The spares a new random row can still gain, made with it; room for the one it may drop.
  void MakeSpares(BlockRow* row);
  void Queue(BlockRow* row);

  struct Spare {
    ff::Ref<BlockCell> cell;
    bool listed = false;  // has been in a row's list (else made ahead, not yet counted)
  };

  bool rOnLeft = false;     // the next random row is laid out from column 0 upwards
  std::vector<ff::Ref<BlockRow>> fullRowPool;  // full rows that left, switched off for reuse
  std::vector<ff::Ref<BlockCell>> scratch;     // the list a random refill builds
  std::vector<Spare> spares;                   // every row's spare cells
  size_t spareRoom = 0;                        // the most spares the rows so far can leave
  size_t rowsMade = 0;
  size_t cellsMade = 0;
};

}  // namespace Rush
