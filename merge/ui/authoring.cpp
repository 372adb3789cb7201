/*
 * Builds the merge screen in code: templates for the pieces that are cloned, five popups
 * registered by name, and the HUD itself. Each builder creates objects under a parent, adds the
 * component that drives them and stores references to the children in that component's fields, so
 * the components need not search the tree by name. The HUD builder hands the slot, money label and
 * failure effect templates to the components that use them, while the shop popup takes the row
 * template. Positions are pixels of a 1080x1920 portrait screen with y growing downwards, and
 * siblings created later paint over earlier ones.
 */
#include "merge/ui/authoring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/rv_button.h"
#include "core/popup_manager.h"
#include "core/ui/gain_flight.h"
#include "core/ui_manager.h"
#include "crosspromo/ui_ads.h"
#include "core/game_content.h"
#include "merge/ui/first_run_hint.h"
#include "merge/ui/item_container.h"
#include "merge/ui/merge_popups.h"
#include "merge/ui/merge_ui.h"
#include "merge/ui/settings_popup.h"
#include "merge/ui/ship_render_ui.h"
#include "merge/ui/shop_popup.h"
#include "merge/ui/trash.h"
#include "platform/animator.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "platform/view.h"

namespace Script::Merge::UI::authoring {

namespace {

using ff::Color;
using ff::GameObject;
using ff::Rect;
using ff::Vector2;
using kit::Box;
using kit::Label;
using kit::MakeButton;
using kit::Stretched;
using kit::Text;

// The screen's palette: light text on deep blue panels, one colour per kind of control.
using kit::kBuy;
using kit::kGold;
using kit::kPanel;
using kit::kText;
const Color kCellColour = Color::Rgb(0x23324f);
const Color kRowColour = Color::Rgb(0x22304a);
const Color kGemBlue = Color::Rgb(0x73d9ff);
const Color kShop = Color::Rgb(0x7b4fd6);
const Color kRush = Color::Rgb(0xd63a4f);
const Color kTrash = Color::Rgb(0x5a2330);
const Color kHighlight = Color::Rgb(0xffe066);
const Color kBadge = Color::Rgb(0x0b1020);

// Returns a reference either into the installed content or to a default that lives as long as the
// program, so it is valid even before content is installed. The builders call it inside their
// template functions, so they read the settings in force when that function runs, not when the
// template object is made.
const MergeUiContent& UiContent() {
  static const MergeUiContent defaults;
  const GameContent* content = InstalledContent();
  return content ? content->ui : defaults;
}

// An element of a size centred on an anchor of the parent, moved by offset.
GameObject* Anchored(GameObject* parent, std::string name, Vector2 anchor, Vector2 offset, Vector2 size) {
  // The object joins its parent's world, so the parent must not be null.
  GameObject* go = parent->world().CreateObject(std::move(name), parent);
  go->AddComponent<ff::RectTransform>()->Place(anchor, offset, size);
  return go;
}

// The merge screen's pictures catch the finger unless told otherwise: most are controls.
ff::UIImage* Image(GameObject* go, Color colour, bool raycast = true) { return kit::Image(go, colour, raycast); }

// The level number on a dark disc.
ff::UIText* Badge(GameObject* parent, std::string badgeName, std::string textName, Vector2 anchor, Vector2 offset,
                  float size) {
  GameObject* badge = Anchored(parent, std::move(badgeName), anchor, offset, {size, size});
  // The disc and its number are decoration: with raycast off, a press on the badge goes to
  // whatever lies beneath it.
  Image(badge, kBadge, false)->sprite = UiSprite("ui-disc");
  // Text is 55% of the disc but never under 32 px: a 100 px disc gets 55, a 64 px disc 35.2, while
  // a 50 px disc would give 27.5 and is raised to 32.
  return Text(Stretched(badge, std::move(textName)), "", std::max(32.f, size * 0.55f), kText);
}

// A popup's panel, centred on the screen and moved up by lift: every panel ends above the
// banner's strip.
GameObject* Panel(GameObject& root, Vector2 size, float lift = 0) {
  // The popup root gets its RectTransform here, stretched over the screen, so a popup builder
  // calls this first and adds no transform of its own.
  root.AddComponent<ff::RectTransform>()->Stretch();
  // On the 1920 px screen the top edge is 960 - lift - height / 2. The shop, 1610 high with a lift
  // of -5, spans 160 to 1770: 10 px under the status bar and 20 px above kBannerTop.
  GameObject* panel = Anchored(&root, "panel", {0.5f, 0.5f}, {0, -lift}, size);
  kit::Frame(panel);
  return panel;
}

// Moves the finished clip into a shared const object, so every animator state given the pointer
// plays the same data and none can alter it.
ff::ClipPtr Clip(ff::AnimationClip clip) { return std::make_shared<const ff::AnimationClip>(std::move(clip)); }

}  // namespace

// ---- templates ----

ff::Template SlotTemplate(Vector2 cell) {
  // The cell size is captured by value because the function object outlives this call. With the
  // default size it equals the bag grid's cellSize, both coming from kCell; change them together.
  return ff::Template("Slot", [cell](GameObject& root) {
    root.AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, cell);
    kit::Plate(&root, kCellColour, true);
    auto* slot = root.AddComponent<ItemSlot>();
    slot->canDrag = UiContent().bagCanDrag;

    // The highlight is created before the item view, so it paints under the picture. It ignores
    // the finger and starts hidden; the slot holds the reference needed to show it.
    GameObject* hl = Stretched(&root, "dragOver", -6);
    Image(hl, kHighlight, false)->sprite = UiSprite("ui-ring");
    hl->SetActive(false);
    slot->dragOver = ff::Ref<GameObject>(hl);

    // Leaves 12 px around the picture on each side: 234 - 24 = 210.
    const float side = cell.x - 24;
    GameObject* view = Anchored(&root, "itemUI", {0.5f, 0.5f}, {0, 0}, {side, side});
    // Unlike the shop row's picture, this one catches the finger, as the default of Image() does,
    // because bag items are pressed and dragged.
    auto* picture = Image(view, Color::White());
    picture->preserveAspect = true;
    view->AddComponent<ff::CanvasGroup>();
    auto* ui = view->AddComponent<ItemUI>();
    ui->img = ff::Ref<ff::UIImage>(picture);
    // Centred 34 px in from the picture's top left corner, the 64 px disc covers 2 to 66 on both
    // axes and so stays inside the picture.
    ui->lvText = ff::Ref<ff::UIText>(Badge(view, "badge", "lvText", {0, 0}, {34, 34}, 64));
    slot->itemUI = ff::Ref<ItemUI>(ui);
  });
}

ff::Template ShopRowTemplate(Vector2 size) {
  return ff::Template("Row", [size](GameObject& root) {
    const MergeUiContent& u = UiContent();
    root.AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, size);
    kit::Plate(&root, kRowColour, true);
    auto* slot = root.AddComponent<ItemSlot>();
    slot->canDrag = u.shopCanDrag;

    // In a row the item view fills the whole slot, because it holds the texts, buttons and cover
    // as well as the picture.
    GameObject* view = Stretched(&root, "itemUI");
    auto* row = view->AddComponent<ShopItemUI>();
    // All widths below follow from the row size. For 960x210 the picture is 180 px, text starts at
    // 220 and is 960 - 220 - 290 - 40 = 410 wide, ending at 630, and the button starts at 650,
    // leaving a 20 px gap.
    const float pic = size.y - 30;
    GameObject* img = Box(view, "img", {15, 15, pic, pic});
    auto* picture = Image(img, Color::White(), false);
    picture->preserveAspect = true;
    row->img = ff::Ref<ff::UIImage>(picture);
    row->lvText = ff::Ref<ff::UIText>(Badge(img, "badge", "lvText", {0, 0}, {30, 30}, 60));

    const float textX = pic + 40;
    const float buttonW = 290;
    const float textW = size.x - textX - buttonW - 40;
    row->itemNameText = ff::Ref<ff::UIText>(
        Text(Box(view, "itemNameText", {textX, 20, textW, 86}), "", 50, kText, ff::HAlign::Left));
    row->needResource = ff::Ref<ff::UIText>(
        Text(Box(view, "needResource", {textX, 110, textW, 80}), "", 46, kGold, ff::HAlign::Left));

    // One rectangle serves the buy button, the video button, the reason plate and the lock label.
    // They lie exactly on top of each other, so at most one of the first three should be active at
    // a time.
    const Rect button{size.x - buttonW - 20, (size.y - 140) * 0.5f, buttonW, 140};
    GameObject* buy = Box(view, "buyButton", button);
    row->buyButton = ff::Ref<ff::Button>(MakeButton(buy, kBuy));
    Label(buy, "label", "Buy", 50);
    // Only the starting state comes from the content settings; if both flags are set, the video
    // button covers the buy button because it is created later.
    buy->SetActive(u.rowBuyButtonShown);
    GameObject* rv = Box(view, "rvBtn", button);
    row->rvBtn = ff::Ref<ff::Button>(Monetize::MakeVideoButton(rv));
    Label(rv, "label", "Free: video", 44);
    rv->SetActive(u.rowRvButtonShown);

    // The highest level reached is bought by merging only: the row says so where a button would be.
    GameObject* why = Box(view, "reason", button);
    kit::Plate(why, Color::Rgb(0x2c3550), false);
    Label(why, "text", "Merge for more", 44);
    why->SetActive(false);
    row->reason = ff::Ref<GameObject>(why);

    // The cover takes every press meant for the row beneath it. The ship still shows through,
    // so the player sees what lies ahead; the word sits where the buy button would be.
    GameObject* cover = Stretched(view, "unLock");
    kit::Plate(cover, Color{0.02f, 0.03f, 0.08f, 0.7f}, true);
    GameObject* lock = Box(cover, "label", button);
    kit::Plate(lock, Color::Rgb(0x2c3550), false);
    Label(lock, "text", "Locked", 50);
    row->unLock = ff::Ref<GameObject>(cover);
    // The slot knows its view only as an ItemUI; the row component fills that role, so code
    // handling slots works on bag cells and shop rows alike.
    slot->itemUI = ff::Ref<ItemUI>(row);
  });
}

ff::Template MoneyLabelTemplate() {
  // Built once, on the first call, and shared by every label cloned afterwards. Being static, it
  // can be used in the template function below without a capture.
  static const ff::ClipPtr rise = [] {
    ff::AnimationClip c;
    c.name = "Rise";
    c.length = 0.9f;
    c.Track(ff::AnimProperty::PositionY, {{0, 0}, {0.9f, -150}});
    // A quick pop on appearing: 70% size, past full size at 0.12 s, settled at 0.25 s. The alpha
    // track then holds full opacity until 0.6 s so the sum can be read before it fades.
    c.Track(ff::AnimProperty::Scale, {{0, 0.7f}, {0.12f, 1.1f}, {0.25f, 1}});
    c.Track(ff::AnimProperty::Alpha, {{0, 1}, {0.6f, 1}, {0.9f, 0}});
    // The event time equals the clip's length and the end of the fade, so AnimEnd comes when the
    // label is already invisible. Move all three together if the duration changes.
    c.Event(0.9f, "AnimEnd");
    return Clip(std::move(c));
  }();
  return ff::Template("MoneyLabel", [](GameObject& root) {
    root.AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, {360, 80});
    GameObject* text = Stretched(&root, "Text");
    Text(text, "", 56, kGold)->outline = 3;
    // The animator sits on the child, so the rise from 0 to -150 moves the text within the root
    // and leaves the root's own placement free for whoever spawns the label.
    text->AddComponent<ff::Animator>()->AddState(rise);
    text->AddComponent<MoneyEffect>();
  });
}

ff::Template EasyBuyEffectTemplate() {
  static const ff::ClipPtr fail = [] {
    ff::AnimationClip c;
    c.name = "Fail";
    c.length = 0.6f;
    c.Track(ff::AnimProperty::Scale, {{0, 1}, {0.6f, 1.15f}});
    c.Track(ff::AnimProperty::Alpha, {{0, 0.85f}, {0.6f, 0}});
    // The shake, 4 degrees to either side, is back at zero by 0.24 s; the flash keeps growing and
    // fading for the rest of the 0.6 s.
    c.Track(ff::AnimProperty::RotationZ, {{0, 0}, {0.08f, -4}, {0.16f, 4}, {0.24f, 0}});
    c.Event(0.6f, "AnimEnd");
    return Clip(std::move(c));
  }();
  return ff::Template("EasyBuyEffect", [](GameObject& root) {
    // 20 px larger than the 500x240 buy button in both directions, so a flash centred on it shows
    // a 10 px rim all round.
    root.AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, {520, 260});
    GameObject* flash = Stretched(&root, "flash");
    Image(flash, Color::Rgb(0xff3b30, 0.85f), false);
    flash->AddComponent<ff::Animator>()->AddState(fail);
    flash->AddComponent<EasyBuyEffect>();
    // The reason above the button, on a dark plate, so neither it nor the price is covered.
    GameObject* note = Box(&root, "label", {-20, -118, 560, 96});
    Image(note, Color{0.06f, 0.02f, 0.04f, 0.9f}, false);
    Label(note, "text", "Not enough coins", 52);
  });
}

// ---- popups ----

ff::Template NewLockPopupTemplate() {
  return ff::Template("NewLock", [](GameObject& root) {
    // Lifted with the HUD: a quick second tap on a claim, once the popup fades, lands on the
    // bag beneath, never on the buy button.
    GameObject* panel = Panel(root, {940, 1200}, 160);
    auto* p = root.AddComponent<Script::UI::Popup::NewLockPopup>();
    Text(Box(panel, "title", {40, 40, 860, 100}), "New ship unlocked!", 64, kGold);
    GameObject* img = Box(panel, "img", {270, 160, 400, 400});
    auto* picture = Image(img, Color::White(), false);
    picture->preserveAspect = true;
    p->img = ff::Ref<ff::UIImage>(picture);
    p->itemLv = ff::Ref<ff::UIText>(Badge(img, "badge", "itemLv", {0, 0}, {50, 50}, 100));
    p->name = ff::Ref<ff::UIText>(Text(Box(panel, "name", {40, 580, 860, 40}), "", 42));
    p->exploerText = ff::Ref<ff::UIText>(Text(Box(panel, "exploerText", {40, 620, 860, 100}), "", 64));
    p->impactText = ff::Ref<ff::UIText>(Text(Box(panel, "impactText", {40, 740, 860, 70}), "", 48));
    p->ctrlAbliText = ff::Ref<ff::UIText>(Text(Box(panel, "ctrlAbliText", {40, 820, 860, 70}), "", 48));

    // The two amounts have different sources: the plain claim shows the content's newLockGem, the
    // video claim the popup's own constant. Both labels are composed once, when the popup is
    // built.
    const int32_t gems = UiContent().newLockGem;
    GameObject* claim = Box(panel, "claimBtn", {40, 960, 410, 170});
    p->claimBtn = ff::Ref<ff::Button>(MakeButton(claim, kBuy));
    p->rewardText = ff::Ref<ff::UIText>(Label(claim, "rewardText", "Claim " + std::to_string(gems) + " gems", 48));
    GameObject* rv = Box(panel, "rvClaim", {490, 960, 410, 170});
    p->rvClaim = ff::Ref<ff::Button>(Monetize::MakeVideoButton(rv));
    p->rewardXText = ff::Ref<ff::UIText>(Label(
        rv, "rewardXText", "Video: " + std::to_string(Script::UI::Popup::NewLockPopup::kVideoGems) + " gems", 48));
  });
}

ff::Template OfflineRewardPopupTemplate() {
  return ff::Template("OfflineReward", [](GameObject& root) {
    GameObject* panel = Panel(root, {920, 920});
    auto* p = root.AddComponent<Script::UI::Popup::OfflineRewardPopup>();
    Text(Box(panel, "title", {40, 50, 840, 110}), "Welcome back!", 68, kGold);
    auto* info = Text(Box(panel, "info", {60, 190, 800, 160}), "Your fleet kept earning while you were away", 46);
    // The sentence is too long for one line at 46 px in an 800 px box, so wrapping is switched on
    // and the box is tall enough for more than one line.
    info->wrap = true;
    p->moneyText = ff::Ref<ff::UIText>(Text(Box(panel, "moneyText", {40, 380, 840, 160}), "0", 96, kGold));
    GameObject* claim = Box(panel, "claimBtn", {200, 640, 520, 180});
    p->claimBtn = ff::Ref<ff::Button>(MakeButton(claim, kBuy));
    Label(claim, "label", "Collect", 60);
  });
}

ff::Template ShopPopupTemplate() {
  return ff::Template("WeaponShop", [](GameObject& root) {
    // From just under the status bar, whose money and gems stay in sight while shopping, down to
    // just above the banner's strip.
    GameObject* panel = Panel(root, {1040, 1610}, -5);
    auto* p = root.AddComponent<Script::UI::Popup::ShopPopup>();
    Text(Box(panel, "title", {40, 30, 800, 120}), "Shop", 72, kGold, ff::HAlign::Left);
    GameObject* close = Box(panel, "closeBtn", {880, 20, 140, 140});
    p->closeBtn = ff::Ref<ff::Button>(MakeButton(close, kRush));
    Label(close, "label", "X", 72);

    ff::ScrollView* list = ff::ScrollView::Create(panel, "list");
    // The offset is that of the list's centre: 520 - 500 = 20 and 885 - 705 = 180, so the list
    // runs from below the title to 1590, 20 px short of the panel's edges at both sides and the
    // bottom.
    list->gameObject()->GetComponent<ff::RectTransform>()->Place({0, 0}, {520, 885}, {1000, 1410});
    GameObject* content = list->content->gameObject();
    auto* grid = content->AddComponent<ff::GridLayout>();
    grid->cellSize = kRowSize;
    grid->spacing = {0, kGap};
    // Row width plus side padding, 960 + 20 + 20, exactly fills the 1000 px list; a wider kRowSize
    // needs a wider list.
    grid->padding = {20, 20, 20, 20};
    grid->columns = 1;
    // The content's height follows its rows, which gives the scroll view its scrolling range
    // however many ships the shop lists.
    grid->fitHeight = true;
    auto* rows = content->AddComponent<ItemContainer>();
    rows->type = BagType::Shop;
    rows->slotPrefab = ShopRowTemplate();
    p->shopBag = ff::Ref<ItemContainer>(rows);
  });
}

ff::Template SignPopupTemplate() {
  return ff::Template("SignPopup", [](GameObject& root) {
    GameObject* panel = Panel(root, {920, 800});
    auto* p = root.AddComponent<Script::UI::Popup::SignPopup>();
    Text(Box(panel, "title", {40, 60, 840, 120}), "Daily bonus", 68, kGold);
    // Two 400 px buttons share the 920 px panel with 40 px margins and a 40 px gap: 40 to 440 and
    // 480 to 880.
    GameObject* claim = Box(panel, "claimBtn", {40, 560, 400, 170});
    p->claimBtn = ff::Ref<ff::Button>(MakeButton(claim, kBuy));
    Label(claim, "label", "Close", 56);
    GameObject* rv = Box(panel, "rvClaim", {480, 560, 400, 170});
    p->rvClaim = ff::Ref<ff::Button>(Monetize::MakeVideoButton(rv));
    Label(rv, "label", "Watch video", 52);
  });
}

ff::Template SettingsPopupTemplate() {
  return ff::Template("Settings", [](GameObject& root) {
    using Popup = Script::UI::Popup::SettingsPopup;
    GameObject* panel = Panel(root, {940, 1260}, 80);
    auto* p = root.AddComponent<Popup>();
    Text(Box(panel, "title", {40, 30, 700, 120}), "Settings", 72, kGold, ff::HAlign::Left);
    GameObject* close = Box(panel, "closeBtn", {780, 20, 140, 140});
    p->closeBtn = ff::Ref<ff::Button>(MakeButton(close, kRush));
    Label(close, "label", "X", 72);

    constexpr float kTop = 190, kRowH = 170;
    const Color kStep = Color::Rgb(0x2f5fa8);
    // Row i starts at 190 + 170 * i. Six rows are used, so the last, i = 5, starts at 1040 and
    // ends at 1210 in a panel 1260 high; a seventh needs a taller panel.
    auto row = [panel](std::string name, int i, const char* label) {
      GameObject* r = Box(panel, std::move(name), {0, kTop + kRowH * static_cast<float>(i), 940, kRowH});
      Text(Box(r, "label", {40, 15, 470, 140}), label, 52, kText, ff::HAlign::Left);
      return r;
    };
    // Builds a minus button, value and plus button, and writes them straight into the popup's
    // fields through the reference parameters. The controls are 126 px wide and end at x 922, the
    // same right edge as the switches below.
    auto level = [&](std::string name, int i, const char* label, ff::Ref<ff::Button>& down, ff::Ref<ff::UIText>& value,
                     ff::Ref<ff::Button>& up) {
      GameObject* r = row(std::move(name), i, label);
      GameObject* d = Box(r, "down", {520, 22, 126, 126});
      down = ff::Ref<ff::Button>(MakeButton(d, kStep));
      Label(d, "label", "-", 72);
      value = ff::Ref<ff::UIText>(Text(Box(r, "value", {650, 22, 142, 126}), "100%", 50, kGold));
      GameObject* u = Box(r, "up", {796, 22, 126, 126});
      up = ff::Ref<ff::Button>(MakeButton(u, kStep));
      Label(u, "label", "+", 72);
    };
    level("music", 0, "Music", p->musicDown, p->musicText, p->musicUp);
    level("sound", 1, "Sound", p->soundDown, p->soundText, p->soundUp);
    // Names and labels are parallel arrays, and their order decides which entry of switches and
    // switchTexts each row fills. If kSwitches grows, both need a new entry: a missing one would
    // be a null pointer, which cannot become a std::string.
    const char* const names[Popup::kSwitches] = {"batterySaver", "fullscreen", "colourBlind", "largerText"};
    const char* const labels[Popup::kSwitches] = {"Battery saver", "Fullscreen", "Colour-blind colours",
                                                  "Larger text"};
    for (int i = 0; i < Popup::kSwitches; ++i) {
      // Rows 0 and 1 are the volume levels, so the switches start at row 2.
      GameObject* r = row(names[i], 2 + i, labels[i]);
      GameObject* s = Box(r, "switch", {656, 22, 266, 126});
      p->switches[i] = ff::Ref<ff::Button>(MakeButton(s, kBuy));
      p->switchTexts[i] = ff::Ref<ff::UIText>(Label(s, "label", "Off", 52));
    }
  });
}

void RegisterMergePopups(ff::ViewSystem& views) {
  // The names are the keys by which popups are looked up, as core::OpenShopPopup does with
  // "WeaponShop". Renaming one here means changing its callers too.
  views.RegisterPopup("NewLock", NewLockPopupTemplate());
  views.RegisterPopup("OfflineReward", OfflineRewardPopupTemplate());
  views.RegisterPopup("WeaponShop", ShopPopupTemplate());
  views.RegisterPopup("SignPopup", SignPopupTemplate());
  views.RegisterPopup("Settings", SettingsPopupTemplate());
}

// ---- the HUD ----

MergeHudParts BuildMergeHud(GameObject* canvas) {
  MergeHudParts parts;
  // Without a canvas every part comes back null, so callers must check before wiring them.
  if (!canvas) return parts;
  ff::World& world = canvas->world();
  // Components added from here on wake only at EndBatch, when the references between them are set.
  // Nothing may return in between, or the batch stays open.
  world.BeginBatch();
  GameObject* root = Stretched(canvas, "MergeUI");
  parts.root = root;
  auto* view = root->AddComponent<ff::View>();
  view->viewName = "MergeUI";
  view->showOnEvents = {"StartMerge"};
  parts.view = view;
  auto* hud = root->AddComponent<MergeUI>();
  parts.hud = hud;

  // Status bar: money and gems, readable at a glance.
  GameObject* top = Box(root, "topBar", {0, 0, 1080, 150});
  Image(top, Color{0.03f, 0.05f, 0.12f, 0.85f}, false);
  ff::UIImage* moneyIcon = Image(Box(top, "moneyIcon", {40, 43, 64, 64}), Color::White(), false);
  moneyIcon->sprite = UiSprite("ui-coin");
  hud->moneyText = ff::Ref<ff::UIText>(Text(Box(top, "moneyText", {120, 30, 420, 90}), "0", 64, kGold, ff::HAlign::Left));
  ff::UIImage* gemIcon = Image(Box(top, "gemIcon", {600, 43, 64, 64}), Color::White(), false);
  gemIcon->sprite = UiSprite("ui-gem");
  hud->gemText = ff::Ref<ff::UIText>(Text(Box(top, "gemText", {680, 30, 230, 90}), "0", 64, kGemBlue, ff::HAlign::Left));
  // The gear, at the bar's end where neither counter reaches.
  GameObject* gear = Box(top, "settingsBtn", {930, 12, 126, 126});
  auto* gearButton = MakeButton(gear, Color::Rgb(0x2c3550));
  // The manager is looked up at the press, not captured, so the HUD can be built before it exists;
  // with no manager the press does nothing.
  gearButton->AddListener([] {
    if (PopupManager* popups = PopupManager::Instance()) popups->OpenSettingsPopup();
  });
  Image(Box(gear, "icon", {18, 18, 90, 90}), kText, false)->sprite = UiSprite("ui-gear");
  parts.settingsButton = gearButton;

  // The ship display shows through here; a finger on it turns the ship. The name and the level
  // disc under it keep to the left column, where the largest ships do not reach; the right
  // column is the house-ad panel's.
  GameObject* touch = Box(root, "shipTouch", kShipArea);
  // Draws nothing, but is needed: it is the surface that catches the finger for the ship preview,
  // since raycast is on by default in Image().
  Image(touch, Color::Clear());
  parts.shipTouch = touch->AddComponent<ShipRenderUI>();
  // Ends at x 700, 40 px before the house-ad panel begins.
  hud->shipName = ff::Ref<ff::UIText>(Text(Box(root, "shipName", {40, 170, 660, 80}), "", 60, kText, ff::HAlign::Left));
  GameObject* lvBadge = Box(root, "lvBadge", {40, 265, 110, 110});
  Image(lvBadge, kBadge, false)->sprite = UiSprite("ui-disc");
  hud->lvText = ff::Ref<ff::UIText>(Text(Stretched(lvBadge, "lvText"), "1", 56));
  // Power and shield in the area's bottom corners, either side of the turning ship.
  const float statsY = kShipArea.y + kShipArea.h - 80;
  hud->forceText =
      ff::Ref<ff::UIText>(Text(Box(root, "forceText", {40, statsY, 300, 70}), "", 46, kText, ff::HAlign::Left));
  hud->shieldText =
      ff::Ref<ff::UIText>(Text(Box(root, "shieldText", {740, statsY, 300, 70}), "", 46, kText, ff::HAlign::Right));

  // The bag.
  GameObject* bagObject = Box(root, "bagGrid", kBagArea);
  auto* layout = bagObject->AddComponent<ff::GridLayout>();
  layout->cellSize = {kCell, kCell};
  layout->spacing = {kGap, kGap};
  layout->columns = 4;
  auto* bag = bagObject->AddComponent<ItemContainer>();
  bag->type = BagType::Item;
  bag->slotPrefab = SlotTemplate();
  parts.bagGrid = bag;

  // The buy row under the bag: trash, buy button (the largest control), shop.
  const float rowY = kBagArea.y + kBagArea.h + 20;
  GameObject* trash = Box(root, "Trash", {40, rowY + 10, 220, 220});
  trash->tag = "Trash";
  hud->trashImage = ff::Ref<ff::UIImage>(kit::Plate(trash, kTrash, true));
  Label(trash, "label", "Sell", 50);
  parts.trash = trash->AddComponent<Trash>();

  GameObject* buy = Box(root, "buyButton", {290, rowY, 500, 240});
  hud->buyButton = ff::Ref<ff::Button>(MakeButton(buy, kBuy));
  auto* icon = Image(Box(buy, "buyButtonIcon", {20, 30, 180, 180}), Color::White(), false);
  icon->preserveAspect = true;
  hud->buyButtonIcon = ff::Ref<ff::UIImage>(icon);
  Text(Box(buy, "buyLabel", {210, 30, 270, 80}), "Buy", 56);
  hud->buyMoneyText = ff::Ref<ff::UIText>(Text(Box(buy, "buyMoneyText", {210, 120, 270, 90}), "", 56, kGold));

  GameObject* shop = Box(root, "shopButton", {820, rowY + 10, 220, 220});
  auto* shopButton = MakeButton(shop, kShop);
  shopButton->AddListener([] {
    if (PopupManager* popups = PopupManager::Instance()) popups->OpenShopPopup();
  });
  hud->shopButton = ff::Ref<ff::Button>(shopButton);
  Label(shop, "label", "Shop", 52);

  // The two runs, the last row: 30 px clear of the banner's strip.
  const float rushY = rowY + 240 + 20;
  GameObject* stage = Box(root, "startRushStage", {40, rushY, 485, 136});
  hud->startRushStage = ff::Ref<ff::Button>(MakeButton(stage, kRush));
  GameObject* endless = Box(root, "startRushBtn", {555, rushY, 485, 136});
  hud->startRushBtn = ff::Ref<ff::Button>(MakeButton(endless, kRush));
  // Each names its run above the ship that will fly it: the picture at the left, its power under
  // the name.
  GameObject* runs[2] = {stage, endless};
  for (int i = 0; i < 2; ++i) {
    auto* icon = Image(Box(runs[i], "flyIcon", {12, 16, 104, 104}), Color::White(), false);
    icon->preserveAspect = true;
    hud->flyIcon[i] = ff::Ref<ff::UIImage>(icon);
    hud->flyPower[i] = ff::Ref<ff::UIText>(Text(Box(runs[i], "flyPower", {120, 80, 350, 48}), "", 42, kGold));
  }
  hud->stageText = ff::Ref<ff::UIText>(Text(Box(stage, "stageText", {120, 8, 350, 72}), "Start Game Lv1", 48));
  Text(Box(endless, "label", {120, 8, 350, 72}), "Endless Rush", 48);

  // The house-ad panel; its picture marks the rectangle until the panel sets up its web view.
  GameObject* ads = Box(root, "UIAds", kAdPanel);
  Image(ads, Color{1, 1, 1, 0.08f}, false);
  auto* panel = ads->AddComponent<VexoAds::UIAds>();
  // Evaluated afresh at each call, with nothing captured. A missing manager counts as not
  // covering: with no UIManager only an open popup hides the panel, and with neither manager the
  // answer is false.
  panel->covered = [] {
    const ff::ViewSystem* views = ff::ViewSystem::current();
    const UIManager* ui = UIManager::Instance();
    return (views && views->ShownPopupCount() > 0) || (ui && ui->currentType != UIType::merge);
  };
  parts.uiads = panel;

  // Effects above the HUD, and the dragged item above everything.
  GameObject* effects = Stretched(root, "effectTransform");
  hud->effectTransform = ff::Ref<GameObject>(effects);
  hud->moneyPrefab = MoneyLabelTemplate();
  hud->easyBuyEffect = EasyBuyEffectTemplate();

  // The first-run hint, above the HUD and under a dragged item; only its skip button catches the
  // finger.
  GameObject* hintRoot = Stretched(root, "firstRunHint");
  auto* hint = hintRoot->AddComponent<FirstRunHint>();
  // The hand's position here is only a starting point, and the hint root has no picture of its
  // own, so it does not block the controls beneath it.
  GameObject* hand = Box(hintRoot, "hand", {0, 0, 130, 130});
  Image(hand, Color::White(), false)->sprite = UiSprite("ui-hand");
  hint->hand = ff::Ref<GameObject>(hand);
  GameObject* bubble = Box(hintRoot, "bubble", {200, 0, 680, 126});  // moved beside the hand
  kit::Plate(bubble, Color{0.04f, 0.06f, 0.14f, 0.9f}, false);
  hint->words = ff::Ref<ff::UIText>(Text(Box(bubble, "words", {20, 0, 470, 126}), "", 44, kText, ff::HAlign::Left));
  GameObject* skip = Box(bubble, "skipBtn", {500, 0, 180, 126});
  hint->skipButton = ff::Ref<ff::Button>(MakeButton(skip, Color::Rgb(0x3a4560)));
  Label(skip, "label", "Skip", 48);
  hint->bubble = ff::Ref<GameObject>(bubble);
  // The hint gets the live grid and the buy button's object, which is why it is built after them.
  hint->bag = ff::Ref<ItemContainer>(bag);
  hint->buyButton = ff::Ref<GameObject>(buy);
  parts.hint = hint;
  parts.dragCanvas = Stretched(root, "dragCanvas");

  // Coins and gems flying to their counters, painted above the popup a claim is pressed in.
  GameObject* flightsRoot = Stretched(root, "gainFlights");
  auto* flightsCanvas = flightsRoot->AddComponent<ff::Canvas>();
  // As a child of the HUD this layer would be sorted with it, beneath the popups; its own canvas
  // with overridden sorting lifts it to kFlightsSortOrder.
  flightsCanvas->overrideSorting = true;
  flightsCanvas->sortOrder = kFlightsSortOrder;
  auto* flights = flightsRoot->AddComponent<Script::UI::GainFlights>();
  // Pairs each counter's text with its icon, so the top bar has to be built before this point.
  flights->money = {hud->moneyText, ff::Ref<ff::UIImage>(moneyIcon)};
  flights->gem = {hud->gemText, ff::Ref<ff::UIImage>(gemIcon)};
  hud->flights = ff::Ref<Script::UI::GainFlights>(flights);
  parts.flights = flights;
  world.EndBatch();
  return parts;
}

}  // namespace Script::Merge::UI::authoring
