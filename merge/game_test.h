#pragma once
// Debug aid, active only with --debug: hides the start and merge views and adds a level-1 test
// item to the bag on the A key.
#include <memory>

#include "core/catalogue/all_item.h"
#include "platform/scene.h"

namespace Script::Merge {

class GameTest : public ff::Component {
 public:
  ItemRef cell;                       // the entry copied for each test item
  std::shared_ptr<AllItem> allcells;  // the catalogue; ships take their items' names
  int32_t count = 0;                  // not read
  bool autoAdd = false;               // not read

  void Awake() override;
  void Update() override;
  // What the A key does: a copy of cell, at level 1, into the first free bag cell.
  void AddTestItem();
};

}  // namespace Script::Merge
