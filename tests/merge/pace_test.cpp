// The pace table of content/README.md is computed here: a player who plays the shipped content
// with money alone (no gems, videos, rush rewards or return rewards), starting from a first play.
// Every half second of play they merge the lowest pair they hold, buy the buy button's item
// whenever it is affordable and a cell is free, and sell their lowest item when the bag is full
// and nothing merges. The table in the README must be the one this run produces.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/merge/economy_fixture.h"

namespace fftest {
namespace {

struct PaceRow {
  int level;
  std::string ship;
  int32_t income;
  int64_t base;
  double minutes;
};

class PaceTest : public EconomyTest {
 protected:
  std::vector<PaceRow> Play() {
    auto shipped = std::make_shared<GameContent>();
    std::string error;
    EXPECT_TRUE(LoadContent(std::string(FF_SOURCE_DIR) + "/content", shipped.get(), &error)) << error;
    content_ = shipped;
    withHud_ = false;
    BuildScene();
    FirstFrame();
    GameManager::Money = 200;  // the first-play grant
    const int levels = static_cast<int>(Table().itemList.size());
    std::map<int, double> reached;
    for (int lv : BagLevels())
      if (lv) reached.emplace(lv, 0.0);
    const float step = 0.5f;
    double t = 0;
    while (!reached.count(levels) && t < 100 * 3600) {
      bool acted = true;
      while (acted) {
        acted = MergeLowestPair(&reached, t) || Buy() || SellWhenStuck();
      }
      world_->Frame(step);
      t += step;
    }
    std::vector<PaceRow> rows;
    for (int lv = 1; lv <= levels; ++lv) {
      ItemData_SO& item = *Table().itemList[static_cast<size_t>(lv - 1)].item;
      rows.push_back({lv, item.shipData->name, item.GenerateMoney(), item.Expendmoney(),
                      reached.count(lv) ? reached[lv] / 60.0 : -1});
    }
    return rows;
  }

  // What the slots do on a merge drop: the target becomes the next level, the origin empties.
  bool MergeLowestPair(std::map<int, double>* reached, double t) {
    auto& cells = Bag().itemList;
    for (int lv = 1; lv <= GameManager::MaxItemLv; ++lv) {
      int first = -1;
      for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].item || cells[i].item->itemLv != lv) continue;
        if (first < 0) {
          first = static_cast<int>(i);
          continue;
        }
        cells[i].item = inv_->GetItemNext(lv);
        cells[static_cast<size_t>(first)].item = nullptr;
        gm_->SetPlayerData(cells[i].item->shipData);
        mc_->MergeItem(lv);
        inv_->RefreshBag();
        reached->emplace(lv + 1, t);
        return true;
      }
    }
    return false;
  }
  bool Buy() {
    if (Bag().CheckItemSlot() < 0 || !mc_->normalCell) return false;
    if (GameManager::Money < Table().ItemNeedMoney(mc_->normalCell->itemLv - 1)) return false;
    return mc_->BuyItem();
  }
  int sold = 0;
  bool SellWhenStuck() {
    if (Bag().CheckItemSlot() >= 0) return false;
    size_t lowest = 0;
    for (size_t i = 1; i < Bag().itemList.size(); ++i)
      if (Bag().itemList[i].item->itemLv < Bag().itemList[lowest].item->itemLv) lowest = i;
    ItemRef item = Bag().itemList[lowest].item;
    Bag().itemList[lowest].item = nullptr;
    mc_->RecoverItem(item);
    inv_->RefreshBag();
    ++sold;
    return true;
  }
};

std::string Markdown(const std::vector<PaceRow>& rows) {
  std::ostringstream s;
  s << "| Level | Ship | Income per payout | Base price | Minutes to reach |\n";
  s << "|---:|---|---:|---:|---:|\n";
  for (const auto& r : rows) {
    char minutes[32];
    std::snprintf(minutes, sizeof minutes, "%.1f", r.minutes);
    s << "| " << r.level << " | " << r.ship << " | " << r.income << " | " << r.base << " | " << minutes << " |\n";
  }
  return s.str();
}

TEST_F(PaceTest, ReadmeTableIsTheOneTheShippedContentGives) {
  const std::string table = Markdown(Play());
  EXPECT_EQ(sold, 0) << "the README says twelve cells hold the chain the buy button leaves";
  std::ifstream in(std::string(FF_SOURCE_DIR) + "/content/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  EXPECT_NE(readme.str().find(table), std::string::npos) << "content/README.md should hold this table:\n" << table;
}

}  // namespace
}  // namespace fftest
