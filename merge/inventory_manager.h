#pragma once
// The one owner of the merge bag: working copies of the authored bags, the saved bag
// ("MergeBag"), the drag record, the same-level highlight and the bag's total income.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/content_slot.h"
#include "core/merge_bag.h"
#include "core/order.h"
#include "core/singleton.h"
#include "core/catalogue/inventory_data.h"
#include "platform/math.h"

namespace ff {
class Camera;
}

namespace Script::Merge {

struct GameContent;

namespace UI {
class ItemContainer;
class ItemSlot;
class ItemUI;
}  // namespace UI

// True when the live merge bag has no free cell (none without an inventory manager).
bool BagIsFull();
// True when the live merge bag holds no item at all (false without an inventory manager).
bool BagIsEmpty();
// What a player sees when a purchase finds no free cell: a short message over the screen.
void ShowBagFull();
inline constexpr std::string_view kBagFullText = "The bag is full: merge or sell a ship first";
// Two ships of the top level dropped together: nothing merges them, and the player is told so.
void ShowTopLevel();
inline constexpr std::string_view kTopLevelText = "Top level: these ships cannot merge any further";

class InventoryManager : public Singleton<InventoryManager>, public MergeBag {
 public:
  struct DragInfo {
    ff::Ref<UI::ItemSlot> originSlot;
    ff::Ref<UI::ItemSlot> targetSlot;
  };

  bool onDragItem = false;
  BagRef lvBag;        // authored: one cell per level
  BagRef tempbag;      // the live merge bag
  BagRef bag;          // authored: a new player's bag; its cell count is the grid size
  BagRef tempShopBag;  // the live shop list
  BagRef shopBag;      // authored
  ff::Ref<UI::ItemContainer> bagContainer;
  ff::Ref<UI::ItemContainer> shopContainer;
  std::vector<std::string> itemIcons;  // entry L-1: the picture of level L
  DragInfo dragInfo;
  ff::Ref<ff::GameObject> dragCanvas;
  ff::Ref<ff::Camera> uiCam;  // screen to world for a dragged view; none: canvas space is screen space
  std::string mergeBag;  // save buffer

  int ExecutionOrder() const override { return Script::order::InventoryManager; }
  void Awake() override;
  void ApplyContent(const GameContent& content);

  void Init();
  void LoadData();
  void SaveData();
  void RefreshBag();
  bool AddNewItem(const ItemRef& item);
  ItemRef GetItemNext(int32_t lv) const;
  void RecoverItem(UI::ItemUI* itemUI);
  int64_t GetAllItemGenerate() const;
  // One physics step of the switchable second generator.
  int32_t GenerateResources();
  void BeginDrag(UI::ItemSlot* slot);
  void EndDrag(UI::ItemSlot* slot);
  void ClearDragInfor();
  void ShowSameLvEffect(int32_t lv);
  void HideSameLvEffect();
  void ShowShop(UI::ItemContainer* container);
  ff::Vector3 GetItemslotPos(int32_t index) const;
  void BagCount() const;
  // The bag as the scene controller sees it.
  BagRef LiveBag() const override { return tempbag; }
  void SaveBag() override { SaveData(); }
  void ShowPayout(int32_t cell, int32_t money) override;
  void UpdateShopBag() {}
  void MergeItem() {}

 private:
  ContentIntake<GameContent> content_;
};

}  // namespace Script::Merge
