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

// merge_ui.json, the editor values of the merge screen's components, one section per component.
// The members keep the names the components' set-ups read; where the file names a field
// otherwise, its key stands beside the member.
#define FF_MERGE_TRASH_FIELDS(X) \
  X(float, trashSizeAmp, "sizeAmp", 1.25f, Script::NumberIn(1, 3), "the trash's scale while an item is dragged over it")

#define FF_MERGE_HUD_FIELDS(X)                                                                              \
  X(float, checkInterval, 10.f, Script::NumberIn(0.1, 3600), "seconds between two trims of the money label pool") \
  X(int32_t, effMinCount, 13, Script::IntIn(0, 256), "money labels made at start; a trim keeps one more")         \
  X(int32_t, buyMinLv, 0, Merge::TableLevel(0), "HUD levels no rule reads")                                       \
  X(int32_t, buyCheapLv, 0, Merge::TableLevel(0), "likewise")                                                              \
  X(int32_t, buyMoneyLv, 0, Merge::TableLevel(0), "likewise")                                                              \
  X(int32_t, buyGemLv, 0, Merge::TableLevel(0), "likewise")

#define FF_MERGE_SLOT_FIELDS(X)                                                          \
  X(bool, bagCanDrag, true, Script::Flag(), "canDrag of the bag's slot template")        \
  X(bool, shopCanDrag, false, Script::Flag(), "canDrag of the shop's row template")

#define FF_MERGE_NEW_LOCK_FIELDS(X) \
  X(int32_t, newLockGem, "gem", 10, Script::IntIn(0, 1'000'000), "gems of the unlock popup's plain claim")

#define FF_MERGE_SIGN_FIELDS(X) \
  X(int32_t, signReward, "reward", 0, Script::IntIn(0, 1'000'000), "the sign-in popup's reward; nothing pays it")

// The row's own defaults (ShopItemUI) differ in the gem colour: a row never handed content keeps its own.
#define FF_MERGE_SHOP_ROW_FIELDS(X)                                                                       \
  X(bool, rowIsNeedGem, "isNeedGem", false, Script::Flag(), "a shop row's currency before its set-up decides") \
  X(int32_t, rowNeedGem, "needGem", 10, Script::IntIn(1, 1'000'000),                                            \
    "a shop row's gem price before its set-up decides")                                                       \
  X(ff::Color, gemColor, "gemColor", (ff::Color{0.55f, 0.85f, 1.f, 1.f}), Script::UnitColour(), "a gem price")  \
  X(ff::Color, coinColor, "coinColor", (ff::Color{1.f, 0.82f, 0.25f, 1.f}), Script::UnitColour(), "a coin price") \
  X(bool, rowBuyButtonShown, "buyButtonShown", true, Script::Flag(),                                            \
    "a shop row's buy button before its set-up decides")                                                      \
  X(bool, rowRvButtonShown, "rvButtonShown", false, Script::Flag(), "a shop row's video button before its set-up decides")

struct MergeTrashSettings {
  FF_CONTENT_KEYED_SECTION(FF_MERGE_TRASH_FIELDS)
};
struct MergeHudSettings {
  FF_CONTENT_SECTION(FF_MERGE_HUD_FIELDS)
};
struct MergeSlotSettings {
  FF_CONTENT_SECTION(FF_MERGE_SLOT_FIELDS)
};
struct MergeNewLockSettings {
  FF_CONTENT_KEYED_SECTION(FF_MERGE_NEW_LOCK_FIELDS)
};
struct MergeSignSettings {
  FF_CONTENT_KEYED_SECTION(FF_MERGE_SIGN_FIELDS)
};
struct MergeShopRowSettings {
  FF_CONTENT_KEYED_SECTION(FF_MERGE_SHOP_ROW_FIELDS)
};

// The sections side by side, each member under its own name.
struct MergeUiContent : MergeTrashSettings,
                        MergeHudSettings,
                        MergeSlotSettings,
                        MergeNewLockSettings,
                        MergeSignSettings,
                        MergeShopRowSettings {};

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
