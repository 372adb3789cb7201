#pragma once
// The merge screen as authored: the templates the components clone (bag slot, shop row, money
// label, buy failure effect), the popups' object trees and the merge HUD's view. Objects are
// named after the fields that hold them, so scripts and the scene can address them:
//
//   SlotTemplate      "Slot" (ItemSlot, background) > "dragOver" (highlight, hidden),
//                     "itemUI" (ItemUI, picture, CanvasGroup) > "badge" > "lvText"
//   ShopRowTemplate   "Row" (ItemSlot that cannot drag, background) > "itemUI" (ShopItemUI) >
//                     "img", "badge" > "lvText", "itemNameText", "needResource",
//                     "buyButton" > "label", "rvBtn" > "label", "unLock" > "label" > "text"
//   MoneyLabelTemplate "MoneyLabel" > "Text" (UIText, Animator "Rise" ending in AnimEnd, MoneyEffect)
//   EasyBuyEffectTemplate "EasyBuyEffect" > "flash" (Animator "Fail" ending in AnimEnd,
//                     EasyBuyEffect), "label" > "text" (above the button)
//   popups            "NewLock" (NewLockPopup) > "panel" > "title", "img", "badge" > "itemLv",
//                     "name", "exploerText", "impactText", "ctrlAbliText",
//                     "claimBtn" > "rewardText", "rvClaim" > "rewardXText"
//                     "OfflineReward" (OfflineRewardPopup) > "panel" > "title", "info",
//                     "moneyText", "claimBtn" > "label"
//                     "WeaponShop" (ShopPopup) > "panel" > "title", "closeBtn" > "label",
//                     "list" (ScrollView) > "Content" (ItemContainer of rows "Row0".., GridLayout)
//                     "SignPopup" (SignPopup) > "panel" > "title", "claimBtn" > "label",
//                     "rvClaim" > "label"
//                     "Settings" (SettingsPopup) > "panel" > "title", "closeBtn" > "label",
//                     rows "music", "sound" > "label", "down", "value", "up"; rows
//                     "batterySaver", "fullscreen", "colourBlind", "largerText" > "label",
//                     "switch" > "label"
//   BuildMergeHud     "MergeUI" (View "MergeUI", MergeUI) > "topBar" > "moneyIcon", "moneyText",
//                     "gemIcon", "gemText", "settingsBtn"; "shipTouch" (ShipRenderUI); "shipName",
//                     "lvBadge" > "lvText"; "forceText"; "shieldText"; "bagGrid" (ItemContainer,
//                     GridLayout; slots "Slot0".."Slot11"); "Trash" (Trash, tag "Trash") > "label";
//                     "buyButton" > "buyButtonIcon", "buyLabel", "buyMoneyText"; "shopButton" >
//                     "label"; "startRushStage" > "stageText"; "startRushBtn" > "label";
//                     "UIAds" (UIAds, the house-ad panel beside the ship) > "WebView";
//                     "effectTransform"; "firstRunHint" (FirstRunHint) > "hand", "bubble" > "words",
//                     "skipBtn" > "label"; "dragCanvas"; "gainFlights" (Canvas above the popups,
//                     GainFlights) > "gainIcon0".."gainIcon23"
//
// Sizes are for the 1080x1920 portrait screen and one thumb: every control at least 126 px,
// body text at least 42 px, level badges 32 px and up, the counters 64 px.
#include <string>
#include <string_view>

#include "core/ui/kit.h"
#include "platform/draw.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ff {
class Button;
class View;
class ViewSystem;
}  // namespace ff

namespace VexoAds {
class UIAds;
}

namespace Script::UI {
class GainFlights;
}

namespace Script::Merge::UI {

class FirstRunHint;
class ItemContainer;
class MergeUI;
class ShipRenderUI;
class Trash;

namespace authoring {

// Everything the player taps or reads ends above this line: phones put their banners in the
// 130 px below it, and the layout stays the same whether or not a banner is showing.
inline constexpr float kBannerTop = 1790;
// The ship display's area, under the status bar: the turntable, the ship's name
// and level disc (top left), its power and shield (bottom corners) and the house-ad panel.
inline constexpr ff::Rect kShipArea{0, 150, 1080, 430};
// The bag grid: 4 columns of 234 px cells with 21 px gaps, 40 px from the screen's sides.
inline constexpr float kCell = 234;
inline constexpr float kGap = 21;
inline constexpr ff::Rect kBagArea{40.5f, 600, 4 * kCell + 3 * kGap, 3 * kCell + 2 * kGap};
inline constexpr ff::Vector2 kRowSize{960, 210};
// The house-ad panel: in the ship area's right column, below the status bar and above the
// shield line, right of where the turntable's ship reaches.
inline constexpr ff::Rect kAdPanel{740, 200, 300, 250};
// The flying coins and gems paint above the popup layer (ff::ViewSystem::kPopupSortOrder).
inline constexpr int kFlightsSortOrder = 1100;

ff::Template SlotTemplate(ff::Vector2 cell = {kCell, kCell});
ff::Template ShopRowTemplate(ff::Vector2 size = kRowSize);
ff::Template MoneyLabelTemplate();
ff::Template EasyBuyEffectTemplate();

ff::Template NewLockPopupTemplate();
ff::Template OfflineRewardPopupTemplate();
ff::Template ShopPopupTemplate();
ff::Template SignPopupTemplate();
// "NewLock", "OfflineReward", "WeaponShop" and "SignPopup".
void RegisterMergePopups(ff::ViewSystem& views);

// The parts of the merge HUD the scene wires to its managers: the grid to the inventory
// manager (bagContainer, dragCanvas), the ship touch area to the ship display.
struct MergeHudParts {
  ff::GameObject* root = nullptr;
  ff::View* view = nullptr;
  MergeUI* hud = nullptr;
  ItemContainer* bagGrid = nullptr;
  Trash* trash = nullptr;
  ShipRenderUI* shipTouch = nullptr;
  ff::GameObject* dragCanvas = nullptr;
  VexoAds::UIAds* uiads = nullptr;  // the merge manager's `uiads`
  ff::Button* settingsButton = nullptr;  // the gear: opens "Settings"
  FirstRunHint* hint = nullptr;
  ::Script::UI::GainFlights* flights = nullptr;  // coins and gems flying to the top bar
};
// Builds the merge HUD's view under a canvas, as one batch (the HUD wakes with every field set).
// The shop button opens "WeaponShop"; the view shows on "StartMerge". The house-ad panel is
// covered while a popup is open or the merge mode is not in force.
MergeHudParts BuildMergeHud(ff::GameObject* canvas);

// The UI kit both modes build with (core/ui/kit.h), under its old names here.
namespace kit = ::Script::UI::kit;
using ::Script::UI::kit::UiSprite;

}  // namespace authoring
}  // namespace Script::Merge::UI
