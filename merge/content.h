#pragma once
// The authored data of the merge economy, read from JSON files in the content folder:
//   levels.json   the level table: per level its item and ship (stats and look)
//   bags.json     the merge bag (a new player's bag, its cell count is the grid size), the shop
//                 list and the icon list
//   economy.json  interval, rrHour, canEasyBuyLv, minEasyBuyLv, canGenerate
// Every file is validated whole: a wrong type, a missing or unknown field, or a value out of
// range refuses the content with one line naming the file and the field.
#include <memory>
#include <string>

#include "merge/all_item.h"
#include "merge/inventory_data.h"

namespace Script::Merge {

struct GameContent {
  BagRef levelTable;  // cell k holds level k+1
  BagRef bag;         // the merge bag as authored
  int32_t bagColumns = 4;
  BagRef shopBag;
  BagRef lvBag;       // one cell per level; its icons make the icon table
  std::shared_ptr<AllItem> allItem;
  float interval = 5.f;
  float rrHour = 0.25f;
  int32_t canEasyBuyLv = 2;
  int32_t minEasyBuyLv = 5;
  bool canGenerate = false;
};

// The highest level the table may hold: sale values are 32-bit and hold the base price only up
// to level 14.
constexpr int kMaxTableLevels = 14;

// Reads and validates the content of dir. On failure *error holds the one line to show.
bool LoadContent(const std::string& dir, GameContent* out, std::string* error);
// Validation only (the --check-content path).
bool CheckContent(const std::string& dir, std::string* error);

// The content in force, which components take their authored values from at creation.
void InstallContent(std::shared_ptr<const GameContent> content);
const GameContent* InstalledContent();  // null until installed
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallContent();

}  // namespace Script::Merge
