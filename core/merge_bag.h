#pragma once
// The merge bag as the game's ground sees it. The scene controller binds the live bag on its
// first frame, runs its money every merge frame and saves it with the rest; the floating label of
// a payout belongs to the merge screen. The merge mode's inventory manager is the one holder; the
// scene's recipe hands it to the scene controller.
#include <cstdint>

#include "core/catalogue/inventory_data.h"

namespace Script {

class MergeBag {
 public:
  // The live merge bag (null before the bag is built).
  virtual Merge::BagRef LiveBag() const = 0;
  // Saves the bag's cells ("MergeBag").
  virtual void SaveBag() = 0;
  // A payout of cell's item: the money label rising from its slot.
  virtual void ShowPayout(int32_t cell, int32_t money) = 0;

 protected:
  ~MergeBag() = default;
};

}  // namespace Script
