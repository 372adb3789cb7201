#pragma once
// The authored data of the merge economy, read from JSON files in the content folder:
//   levels.json   the level table: per level its item and ship (stats and look)
//   bags.json     the merge bag (a new player's bag, its cell count is the grid size), the shop
//                 list and the icon list
//   economy.json  interval, rrHour, canEasyBuyLv, minEasyBuyLv, canGenerate
//   merge_ui.json the editor values of the merge screen: trash, HUD label pool, slots, popups,
//                 shop rows
// Every file is validated whole: a wrong type, a missing or unknown field, or a value out of
// range refuses the content with one line naming the file and the field.
#include <memory>
#include <string>

#include "core/catalogue/all_item.h"
#include "core/catalogue/inventory_data.h"
#include "core/content_section.h"
#include "core/content_slot.h"

namespace Script::Merge {

// The editor values of the merge screen's components (merge_ui.json).
struct MergeUiContent {
  float trashSizeAmp = 1.25f;   // the trash's scale while an item is dragged over it
  float checkInterval = 10.f;   // seconds between two trims of the money label pool
  int32_t effMinCount = 13;     // money labels made at start; a trim keeps one more
  int32_t buyMinLv = 0;         // HUD levels no rule reads
  int32_t buyCheapLv = 0;
  int32_t buyMoneyLv = 0;
  int32_t buyGemLv = 0;
  bool bagCanDrag = true;       // canDrag of the bag's slot template
  bool shopCanDrag = false;     // canDrag of the shop's row template
  int32_t newLockGem = 10;      // gems of the unlock popup's plain claim
  int32_t signReward = 0;       // the sign-in popup's reward; nothing pays it
  bool rowIsNeedGem = false;    // a shop row's currency before its set-up decides
  int32_t rowNeedGem = 10;      // a shop row's gem price before its set-up decides
  ff::Color gemColor{0.55f, 0.85f, 1.f, 1.f};
  ff::Color coinColor{1.f, 0.82f, 0.25f, 1.f};
  bool rowBuyButtonShown = true;   // a shop row's buy button before its set-up decides
  bool rowRvButtonShown = false;   // a shop row's video button before its set-up decides
};

// A level of the table, lo up to the table's highest: read through a reader that knows the table
// (levels()).
struct TableLevelRule {
  int64_t lo;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, int32_t* out) const {
    return r.IntValue(v, at, lo, r.levels(), out);
  }
};
inline TableLevelRule TableLevel(int64_t lo) { return {lo}; }

// economy.json, declared once (content/README.md says why each value is what it is).
#define FF_ECONOMY_FIELDS(X)                                                                          \
  X(float, interval, 5.f, Script::NumberIn(0.05, 3600), "seconds between two payouts of every item")   \
  X(float, rrHour, 0.25f, Script::NumberIn(0, 1000), "hours away before the return reward is offered") \
  X(int32_t, canEasyBuyLv, 2, Merge::TableLevel(0), "the buy button's nearest level below the top")    \
  X(int32_t, minEasyBuyLv, 5, Merge::TableLevel(0), "the buy button's farthest level below the top")   \
  X(bool, canGenerate, false, Script::Flag(), "the second generator; it stays off")

struct EconomySettings {
  FF_CONTENT_SECTION(FF_ECONOMY_FIELDS)
};

struct GameContent : EconomySettings {
  BagRef levelTable;  // cell k holds level k+1
  BagRef bag;         // the merge bag as authored
  int32_t bagColumns = 4;
  BagRef shopBag;
  BagRef lvBag;       // one cell per level; its icons make the icon table
  std::shared_ptr<AllItem> allItem;
  MergeUiContent ui;
};

// The highest level the table may hold: sale values are 32-bit and hold the base price only up
// to level 14.
constexpr int kMaxTableLevels = 14;

// Reads and validates the content of dir. On failure *error holds the one line to show.
bool LoadContent(const std::string& dir, GameContent* out, std::string* error);
// Validation only (the --check-content path).
bool CheckContent(const std::string& dir, std::string* error);

// The content in force, which components take their authored values from at creation.
inline void InstallContent(std::shared_ptr<const GameContent> content) {
  Script::ContentSlot<GameContent>::Install(std::move(content));
}
// Null until installed.
inline const GameContent* InstalledContent() { return Script::ContentSlot<GameContent>::Get(); }
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallContent();

}  // namespace Script::Merge
