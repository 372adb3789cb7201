/*
 * Reads the merge economy's four JSON files into one GameContent and refuses the lot at the first
 * rule broken. LoadContent runs one step per file in a fixed order: the level table comes first,
 * because the bags hold items looked up in it and some economy and screen settings are bounded by
 * its size. A step that returns false ends the chain. The result is built in a local object and
 * handed out only once all four files have passed, so a caller never gets half-filled content.
 */
#include "core/game_content.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"

namespace Script::Merge {

namespace {

using nlohmann::json;

using FileReader = Script::ContentFileReader;

std::string PathOf(const std::string& dir, const char* file) {
  return (std::filesystem::path(dir) / file).string();
}

bool ReadLevels(const std::string& dir, GameContent* c, std::string* error) {
  FileReader r(PathOf(dir, "levels.json"), error);
  json doc;
  if (!r.Parse(&doc) || !r.Object(doc, "", {"levels"})) return false;
  const json* levels = r.Array(doc, "", "levels", 2);
  if (!levels) return false;
  if (levels->size() > static_cast<size_t>(kMaxTableLevels))
    return r.Fail("levels", std::to_string(levels->size()) + " levels; at most " + std::to_string(kMaxTableLevels) +
                                " fit, since sale values are 32-bit and level 15's base price does not");

  c->levelTable = std::make_shared<InventoryData_SO>();
  c->allItem = std::make_shared<AllItem>();
  for (size_t i = 0; i < levels->size(); ++i) {
    const json& e = (*levels)[i];
    const std::string at = FileReader::Index("levels", i);
    if (!r.Object(e, at, {"level", "name", "icon", "info", "ship"})) return false;
    auto item = std::make_shared<ItemData_SO>();
    if (!r.Int(e, at, "level", 1, kMaxTableLevels, &item->itemLv)) return false;
    // Position fixes the level: the entry at index 2 must say 3. ReadLevelList relies on this when
    // it takes level L from cell L - 1.
    if (item->itemLv != static_cast<int32_t>(i + 1))
      return r.Fail(at + ".level", "is " + std::to_string(item->itemLv) + "; the table lists levels in order, so " +
                                       "this entry must be level " + std::to_string(i + 1));
    if (!r.String(e, at, "name", false, false, &item->name) || !r.String(e, at, "icon", true, true, &item->icon) ||
        !r.String(e, at, "info", false, false, &item->info))
      return false;

    const json* s = r.Required(e, at, "ship");
    const std::string sat = at + ".ship";
    if (!s || !r.Object(*s, sat, {"name", "shield", "defence", "force", "look"})) return false;
    auto ship = std::make_shared<Ship_SO>();
    ship->shipLv = item->itemLv;
    if (!r.String(*s, sat, "name", true, true, &ship->name) || !r.Int(*s, sat, "shield", 1, 1'000'000, &ship->shield) ||
        !r.Int(*s, sat, "defence", 0, 1'000'000, &ship->defence) || !r.Int(*s, sat, "force", 1, 1'000'000, &ship->force))
      return false;

    const json* look = r.Required(*s, sat, "look");
    const std::string lat = sat + ".look";
    if (!look || !r.Object(*look, lat, {"hullSegments", "wings", "engines", "colourTier"}) ||
        !r.Int(*look, lat, "hullSegments", 1, 16, &ship->look.hullSegments) ||
        !r.Int(*look, lat, "wings", 0, 16, &ship->look.wings) ||
        !r.Int(*look, lat, "engines", 1, 16, &ship->look.engines) ||
        !r.Int(*look, lat, "colourTier", 0, 8, &ship->look.colourTier))
      return false;

    item->shipData = ship;
    item->Expendmoney();
    // The three lists grow together, once per entry, so index i means level i + 1 in each. The
    // ship in shipList is the same object the item's shipData points to.
    c->levelTable->itemList.emplace_back(item);
    c->allItem->itemList.push_back(item);
    c->allItem->shipList.push_back(ship);
  }
  return true;
}

// A list of levels naming entries of the table; 0 (an empty cell) only where allowed.
bool ReadLevelList(FileReader& r, const json& list, const std::string& field, const GameContent& c, bool allowEmpty,
                   BagRef* out) {
  // Needs a filled level table, whose size is the highest level accepted. Level 3 takes the item
  // of cell 2; level 0, let through only with allowEmpty, becomes a cell with a null item, so
  // positions still match the file.
  const auto levels = static_cast<int64_t>(c.levelTable->itemList.size());
  *out = std::make_shared<InventoryData_SO>();
  for (size_t i = 0; i < list.size(); ++i) {
    int32_t lv = 0;
    if (!r.IntValue(list[i], FileReader::Index(field, i), allowEmpty ? 0 : 1, levels, &lv)) return false;
    (*out)->itemList.emplace_back(lv > 0 ? c.levelTable->itemList[static_cast<size_t>(lv - 1)].item : nullptr);
  }
  return true;
}

bool ReadBags(const std::string& dir, GameContent* c, std::string* error) {
  FileReader r(PathOf(dir, "bags.json"), error);
  json doc;
  if (!r.Parse(&doc) || !r.Object(doc, "", {"mergeBag", "shop", "icons"})) return false;

  const json* mb = r.Required(doc, "", "mergeBag");
  if (!mb || !r.Object(*mb, "mergeBag", {"columns", "cells"}) ||
      !r.Int(*mb, "mergeBag", "columns", 1, 8, &c->bagColumns))
    return false;
  const json* cells = r.Array(*mb, "mergeBag", "cells", 2);
  if (!cells) return false;
  // The column count is at least 1 by now, so the remainder is defined. With 4 columns, 12 cells
  // make 3 full rows, while 10 leave 2 over and are refused.
  if (cells->size() % static_cast<size_t>(c->bagColumns) != 0)
    return r.Fail("mergeBag.cells", std::to_string(cells->size()) + " cells do not fill rows of " +
                                        std::to_string(c->bagColumns) + " columns");
  if (!ReadLevelList(r, *cells, "mergeBag.cells", *c, true, &c->bag)) return false;

  const json* shop = r.Array(doc, "", "shop", 1);
  if (!shop || !ReadLevelList(r, *shop, "shop", *c, false, &c->shopBag)) return false;

  const json* icons = r.Array(doc, "", "icons", 1);
  if (!icons || !ReadLevelList(r, *icons, "icons", *c, false, &c->lvBag)) return false;
  const size_t levels = c->levelTable->itemList.size();
  // The length is settled before the loop below, which indexes lvBag up to the table's size. Its
  // items can be dereferenced there because this list was read with allowEmpty false.
  if (icons->size() != levels)
    return r.Fail("icons", std::to_string(icons->size()) + " entries for " + std::to_string(levels) +
                               " levels; the bag shows level L with entry L");
  for (size_t i = 0; i < levels; ++i)
    if (c->lvBag->itemList[i].item->itemLv != static_cast<int32_t>(i + 1))
      return r.Fail(FileReader::Index("icons", i), "must be level " + std::to_string(i + 1) +
                                                       ": the bag shows level L with entry L");
  return true;
}

// The content reader of a file whose bounds follow the level table read before it.
class TableReader : public FileReader {
 public:
  TableReader(std::string path, std::string* error, const GameContent& c)
      : FileReader(std::move(path), error), levels_(static_cast<int64_t>(c.levelTable->itemList.size())) {}
  // TableLevelRule takes its upper bound from here, so a section using that rule needs a reader
  // with this method. With 12 levels in the table, TableLevel(0) accepts 0 to 12.
  int64_t levels() const { return levels_; }

 private:
  int64_t levels_;
};

bool ReadEconomy(const std::string& dir, GameContent* c, std::string* error) {
  TableReader r(PathOf(dir, "economy.json"), error, *c);
  json doc;
  return r.Parse(&doc) && FileReader::ReadSection<TableReader, EconomySettings>(r, doc, "", c);
}

// obj[name], a declared section.
template <class Section>
bool ReadPart(TableReader& r, const json& obj, const char* name, Section* out) {
  const json* v = r.Required(obj, "", name);
  return v && FileReader::ReadSection(r, *v, name, out);
}

bool ReadMergeUi(const std::string& dir, GameContent* c, std::string* error) {
  TableReader r(PathOf(dir, "merge_ui.json"), error, *c);
  json doc;
  if (!r.Parse(&doc) || !r.Object(doc, "", {"trash", "hud", "slots", "newLock", "sign", "shopRow"})) return false;
  MergeUiContent& u = c->ui;
  // MergeUiContent inherits an EachField from each of its bases, so the name is ambiguous on the
  // whole object. Naming the section converts &u to that one base, whose fields alone are then
  // filled.
  return ReadPart<MergeTrashSettings>(r, doc, "trash", &u) && ReadPart<MergeHudSettings>(r, doc, "hud", &u) &&
         ReadPart<MergeSlotSettings>(r, doc, "slots", &u) && ReadPart<MergeNewLockSettings>(r, doc, "newLock", &u) &&
         ReadPart<MergeSignSettings>(r, doc, "sign", &u) && ReadPart<MergeShopRowSettings>(r, doc, "shopRow", &u);
}

}  // namespace

bool LoadContent(const std::string& dir, GameContent* out, std::string* error) {
  std::string local;
  // The steps get a real string to write to even when the caller passes null, and it starts empty
  // so an earlier message cannot linger.
  std::string* err = error ? error : &local;
  err->clear();
  GameContent c;
  if (!ReadLevels(dir, &c, err) || !ReadBags(dir, &c, err) || !ReadEconomy(dir, &c, err) || !ReadMergeUi(dir, &c, err))
    return false;
  if (out) *out = std::move(c);
  return true;
}

// With a null out every step still runs, cross-checks between files included, and the result is
// dropped.
bool CheckContent(const std::string& dir, std::string* error) { return LoadContent(dir, nullptr, error); }

// Installing replaces the slot's shared pointer, so a raw pointer from InstalledContent lasts only
// while something still owns the content it came from.
bool LoadAndInstallContent() { return LoadAndInstall<GameContent>(LoadContent, InstallContent); }

}  // namespace Script::Merge
