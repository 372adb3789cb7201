#include "rush/ship/authoring.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/rv_button.h"
#include "core/ui/kit.h"
#include "platform/animator.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "rush/ship/pause_popup.h"
#include "rush/ship/rush_finish_popup.h"
#include "rush/ship/rush_stage_popup.h"
#include "rush/ship/rush_ui.h"

namespace Rush::authoring {

namespace {

using ff::Color;
using ff::GameObject;
using ff::Rect;
using ff::Vector2;
namespace kit = Script::UI::kit;
using kit::Box;
using kit::Label;
using kit::MakeButton;
using kit::Stretched;
using kit::Text;

// The merge screen's palette, so both modes read as one game, and the rush's own colours.
using kit::kBuy;
using kit::kGold;
using kit::kPanel;
using kit::kText;
// Solid: the rows coming down pass under the counters, never through them.
const Color kBar = Color{0.03f, 0.05f, 0.12f, 1};
const Color kDim = Color::Rgb(0xaab4c8);
const Color kCyan = Color::Rgb(0x3fe0ff);
const Color kQuiet = Color::Rgb(0x3a4660);
const Color kInk = Color::Rgb(0x0b1020);

ff::Sprite Disc() { return Script::UI::kit::UiSprite("ui-disc"); }
ff::Sprite Ring() { return Script::UI::kit::UiSprite("ui-ring"); }

// The progress marker: a rounded pin pointing down at the bar, white, tinted by its image.
ff::Sprite TipSprite() {
  constexpr const char* name = "rush-tip";
  ff::TextureRegistry& reg = ff::TextureRegistry::Instance();
  if (reg.Find(name) == ff::kNoTexture) {
    constexpr int n = 96;
    std::vector<uint8_t> px(static_cast<size_t>(n * n * 4), 255);
    const float cx = n * 0.5f, r = n * 0.3f, cy = r + 4;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const float u = x + 0.5f - cx, v = y + 0.5f;
        // A disc on top and a triangle below it whose tip touches the bottom edge.
        const float disc = r - std::hypot(u, v - cy);
        const float t = (v - cy) / (n - 2 - cy);  // 0 at the disc's centre, 1 at the tip
        const float tri = (t >= 0 && t <= 1) ? (r * (1 - t) - std::fabs(u)) : -1;
        const float a = std::clamp(std::max(disc, tri) + 0.5f, 0.f, 1.f);
        px[static_cast<size_t>((y * n + x) * 4 + 3)] = static_cast<uint8_t>(std::lround(a * 255));
      }
    ff::CreateTexture(name, n, n, px.data());
  }
  return reg.SpriteOf(name);
}

// The rush screen's pictures let the finger through unless told otherwise: it steers the ship
// anywhere on the lane, through the counters and the hint.
ff::UIImage* Image(GameObject* go, Color colour, bool raycast = false) { return kit::Image(go, colour, raycast); }

// A popup's panel, centred on the screen. The root covers the screen with its pivot at its
// top-left corner, where the popup layer's origin is, so an opener that puts the popup at the
// local position (0, 0) leaves it where it is. Its show is a fade: a scale would grow it out of
// that corner.
GameObject* Panel(GameObject& root, Vector2 size) {
  auto* rt = root.AddComponent<ff::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->pivot = {0, 0};
  rt->sizeDelta = {0, 0};
  root.AddComponent<ff::Popup>()->animation = ff::View::Animation::Fade;
  GameObject* panel = root.world().CreateObject("panel", &root);
  panel->AddComponent<ff::RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, size);
  kit::Frame(panel);
  return panel;
}

// A burst of sparks in screen pixels (it sits on the canvas).
ff::ParticleEffect* Sparks(GameObject* parent, std::string name, Color from, Color to) {
  auto* ps = parent->world().CreateObject(std::move(name), parent)->AddComponent<ff::ParticleEffect>();
  ps->playOnEnable = false;
  ps->maxParticles = 48;
  ps->burstCount = 40;
  ps->duration = 0.05f;
  ps->lifetime = 0.9f;
  ps->speedMin = 250;
  ps->speedMax = 700;
  ps->gravity = {0, 900, 0};
  ps->startSize = 26;
  ps->endSize = 6;
  ps->startColor = from;
  ps->endColor = to;
  return ps;
}

ff::ClipPtr FloatClip(const RushHudSettings& s) {
  ff::AnimationClip c;
  c.name = "Float";
  const float t = s.effectSeconds;
  c.length = t;
  c.Track(ff::AnimProperty::PositionY, {{0, 0}, {t, -s.effectRise}}, "Text");
  c.Track(ff::AnimProperty::Scale, {{0, 0.6f}, {0.15f * t, 1.35f}, {0.35f * t, 1.1f}, {t, 1.25f}}, "Text");
  c.Track(ff::AnimProperty::Alpha, {{0, 1}, {0.65f * t, 1}, {t, 0}}, "Text");
  c.Event(t, "AnimEnd");
  return std::make_shared<const ff::AnimationClip>(std::move(c));
}

}  // namespace

const RushHudContent& HudContent() {
  static const RushHudContent defaults;
  const RushHudContent* installed = InstalledRushHudContent();
  return installed ? *installed : defaults;
}

// ---- the floating number ----

ff::Template TextEffectTemplate(const RushHudSettings& settings) {
  const ff::ClipPtr clip = FloatClip(settings);
  return ff::Template("TextEffect", [clip](GameObject& root) {
    root.AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 0}, {420, 160});
    GameObject* text = Stretched(&root, "Text");
    Text(text, "", RushUI::kEffectFontSize, kGold)->outline = 4;
    root.AddComponent<ff::Animator>()->AddState(clip);
    root.AddComponent<TextEffect>();
  });
}

// ---- the HUD ----

RushHudParts BuildRushHud(GameObject* canvas, const RushHudSettings& settings) {
  RushHudParts parts;
  if (!canvas) return parts;
  ff::World& world = canvas->world();
  world.BeginBatch();
  GameObject* root = Stretched(canvas, "RushUI");
  parts.root = root;
  auto* view = root->AddComponent<ff::View>();
  view->viewName = "RushUI";
  view->startHidden = true;
  view->showOnEvents = {"StartRush"};
  // A full-screen layer over the lane: a fade reads better than a scale.
  view->animation = ff::View::Animation::Fade;
  parts.view = view;
  auto* hud = root->AddComponent<RushUI>();
  parts.hud = hud;
  hud->bgSpeed = settings.bgSpeed;
  hud->keySpeed = settings.keySpeed;
  hud->textEffect = TextEffectTemplate(settings);

  // Endless: this run's rows large in the middle, the best run at the right. Each label sits
  // well above its number: a passed row's number pops over the counter and rises a little, and
  // must not run into the label.
  GameObject* endless = Box(root, "topUIRush", {0, 0, 1080, 250});
  Image(endless, kBar);
  Text(Box(endless, "rowsLabel", {340, 16, 400, 50}), "ROWS", 42, kDim);
  hud->newPass = ff::Ref<ff::UIText>(Text(Box(endless, "newPass", {290, 80, 500, 150}), "0", 120));
  GameObject* best = Box(endless, "bestPanel", {790, 16, 250, 194});
  Text(Box(best, "bestLabel", {0, 0, 250, 50}), "BEST", 42, kGold);
  hud->oldPass = ff::Ref<ff::UIText>(Text(Box(best, "oldPass", {0, 90, 250, 100}), "0", 72, kGold));
  GameObject* record = Box(endless, "newPassEffect", {790, 16, 250, 194});
  Text(Box(record, "label", {-120, 206, 370, 64}), "New best!", 48, kGold);
  Sparks(record, "sparkGold", kGold, Color::Rgb(0xff7a2f, 0));
  Sparks(record, "sparkBlue", kCyan, Color::Rgb(0x3f6bff, 0));
  record->SetActive(false);
  hud->topUIRush = ff::Ref<GameObject>(endless);
  hud->newPassEffect = ff::Ref<GameObject>(record);

  // Stage: the stage's number and its progress, with a marker riding along the bar.
  GameObject* stage = Box(root, "topUIStage", {0, 0, 1080, 250});
  Image(stage, kBar);
  hud->stageText = ff::Ref<ff::UIText>(Text(Box(stage, "stageText", {40, 20, 1000, 80}), "Stage 1", 56));
  GameObject* progress = Box(stage, "progress", {(1080 - kBarWidth) * 0.5f, 160, kBarWidth, 52});
  // The empty track reads against the dark bar, so the whole length of the stage shows.
  Image(Stretched(progress, "progressBg"), Color::Rgb(0x33415f));
  auto* bar = Image(Stretched(progress, "progressBar"), kGold);
  bar->fillAmount = 0;
  bar->fillDirection = ff::FillDirection::LeftToRight;
  hud->progressBar = ff::Ref<ff::UIImage>(bar);
  GameObject* goal = Box(progress, "goal", {kBarWidth - 34, -8, 68, 68});
  Image(goal, kText)->sprite = Ring();
  GameObject* tip = world.CreateObject("tipObj", progress);
  tip->AddComponent<ff::RectTransform>()->Place({0, 0.5f}, {0, -58}, {72, 72});
  Image(tip, kCyan)->sprite = TipSprite();
  hud->tipObj = ff::Ref<GameObject>(tip);
  hud->topUIStage = ff::Ref<GameObject>(stage);
  stage->SetActive(false);

  // The pause, in the top bar's left corner, clear of the counters and the stage's bar. It is
  // the one thing up there that takes the finger.
  GameObject* pause = Box(root, "pauseBtn", {20, 24, 126, 126});
  hud->pauseBtn = ff::Ref<ff::Button>(MakeButton(pause, kQuiet));
  Image(Box(pause, "barL", {38, 33, 18, 60}), kText);
  Image(Box(pause, "barR", {70, 33, 18, 60}), kText);

  // How to play, until the first move of a run.
  // Above the bottom 130 px, where a banner ad sits.
  GameObject* hint = Box(root, "dragHint", {190, 1640, 700, 110});
  kit::Plate(hint, Color{0.03f, 0.05f, 0.12f, 0.6f}, false);
  Label(hint, "label", "Drag to steer", 54, kText);
  hud->dragHint = ff::Ref<GameObject>(hint);
  world.EndBatch();
  return parts;
}

// ---- the popups ----

ff::Template RushFinishPopupTemplate() {
  return ff::Template("RushFinish", [](GameObject& root) {
    GameObject* panel = Panel(root, {940, 1340});
    auto* p = root.AddComponent<RushFinishPopup>();
    Text(Box(panel, "title", {40, 40, 860, 110}), "Run over", 72, kGold);
    GameObject* mark = Box(panel, "nrIcon", {600, 160, 300, 90});
    p->nrIcon = ff::Ref<ff::UIImage>(Image(mark, kGold));
    Label(mark, "label", "New best!", 46, kInk)->outline = 0;
    mark->SetActive(false);
    Text(Box(panel, "scoreLabel", {40, 260, 860, 60}), "Rows passed", 46, kDim);
    p->newScoreText = ff::Ref<ff::UIText>(Text(Box(panel, "newScoreText", {40, 320, 860, 170}), "0", 150));
    Text(Box(panel, "bestLabel", {40, 510, 420, 80}), "Best run", 48, kDim, ff::HAlign::Right);
    p->oldScoreText =
        ff::Ref<ff::UIText>(Text(Box(panel, "oldScoreText", {490, 510, 410, 80}), "0", 64, kGold, ff::HAlign::Left));
    Text(Box(panel, "rewardLabel", {40, 630, 860, 60}), "Reward", 46, kDim);
    p->moneyText = ff::Ref<ff::UIText>(Text(Box(panel, "moneyText", {40, 690, 860, 150}), "0", 110, kGold));
    GameObject* rv = Box(panel, "rvBtn", {40, 900, 860, 180});
    p->rvBtn = ff::Ref<ff::Button>(Monetize::MakeVideoButton(rv));
    Label(rv, "label", "Watch a video: x2", 58);
    GameObject* claim = Box(panel, "calimBtn", {170, 1110, 600, 170});
    p->calimBtn = ff::Ref<ff::Button>(MakeButton(claim, kBuy));
    Label(claim, "label", "Claim", 60);
  });
}

ff::Template RushStagePopupTemplate(const RushPopupSettings& settings) {
  const std::string title = settings.stageTitle;
  return ff::Template("StageOver", [title](GameObject& root) {
    GameObject* panel = Panel(root, {940, 1400});
    auto* p = root.AddComponent<RushStagePopup>();
    p->title = ff::Ref<ff::UIText>(Text(Box(panel, "title", {40, 40, 860, 110}), title, 72, kGold));
    p->textUI = ff::Ref<ff::UIText>(Text(Box(panel, "textUI", {40, 160, 860, 140}), "", 110));

    GameObject* won = Box(panel, "rewardObj", {40, 320, 860, 200});
    for (int i = 0; i < 3; ++i)
      Image(Box(won, "star" + std::to_string(i), {230.f + 140.f * static_cast<float>(i), 0, 110, 110}), kGold)->sprite = Disc();
    auto* wonText = Text(Box(won, "label", {0, 120, 860, 80}), "Cleared! The next stage is open", 48);
    wonText->wrap = true;
    won->SetActive(false);
    p->rewardObj = ff::Ref<GameObject>(won);
    GameObject* lost = Box(panel, "failObj", {40, 320, 860, 200});
    auto* lostText = Text(Stretched(lost, "label"), "Not this time: merge a stronger ship and try again", 48, kDim);
    lostText->wrap = true;
    lost->SetActive(false);
    p->failObj = ff::Ref<GameObject>(lost);

    Text(Box(panel, "rewardLabel", {40, 540, 860, 60}), "Reward", 46, kDim);
    p->moneyText = ff::Ref<ff::UIText>(Text(Box(panel, "moneyText", {40, 600, 860, 150}), "0", 110, kGold));
    GameObject* rv = Box(panel, "rvClaim", {40, 800, 860, 180});
    p->rvClaim = ff::Ref<ff::Button>(Monetize::MakeVideoButton(rv));
    Label(rv, "label", "Watch a video: x2", 58);
    GameObject* claim = Box(panel, "claimBtn", {170, 1010, 600, 170});
    p->claimBtn = ff::Ref<ff::Button>(MakeButton(claim, kBuy));
    Label(claim, "label", "Claim", 60);
    // Leaving without the money sits below the claim, apart from it, never where a thumb
    // reaching for the claim lands.
    GameObject* back = Box(panel, "backButton", {270, 1220, 400, 130});
    p->backButton = ff::Ref<ff::Button>(MakeButton(back, kQuiet));
    Label(back, "label", "No thanks", 48, kDim);
  });
}

ff::Template PausePopupTemplate() {
  return ff::Template("Paused", [](GameObject& root) {
    GameObject* panel = Panel(root, {840, 760});
    auto* p = root.AddComponent<PausePopup>();
    Text(Box(panel, "title", {40, 50, 760, 120}), "Paused", 80, kGold);
    GameObject* resume = Box(panel, "resumeBtn", {120, 230, 600, 170});
    p->resumeBtn = ff::Ref<ff::Button>(MakeButton(resume, kBuy));
    Label(resume, "label", "Resume", 60);
    // Leaving is apart from resuming, below it, where a thumb going for Resume does not land.
    GameObject* leave = Box(panel, "leaveBtn", {190, 520, 460, 140});
    p->leaveBtn = ff::Ref<ff::Button>(MakeButton(leave, kQuiet));
    Label(leave, "label", "Leave run", 50, kDim);
  });
}

void RegisterRushPopups(ff::ViewSystem& views) {
  views.RegisterPopup("Paused", PausePopupTemplate());
  views.RegisterPopup("RushFinish", RushFinishPopupTemplate());
  views.RegisterPopup("StageOver", RushStagePopupTemplate());
}

}  // namespace Rush::authoring
