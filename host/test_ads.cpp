/*
 * Plays a mediation SDK on the desktop: requests become timed events in a queue, and a per-frame
 * step delivers them as its clock passes their due time. Loads move a unit from Empty through
 * Loading to Ready or back to Empty, and a successful show uses the fill up. Interstitials and
 * rewarded videos share one overlay and its state, which the same step advances until the close
 * button is tapped. Banners keep only their settings when created, and their scene objects are
 * built on the first show. Step, Show and CloseOverlay are where events are raised.
 */
#include "host/test_ads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/draw.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace ff::host {
namespace {

constexpr float kW = kScreenWidth, kH = kScreenHeight;

// Doubles as the key of the texture lookup in Poster, so the overlay and both banners share one
// texture.
constexpr const char* kPosterTexture = "test_ad_poster";

// The countdown's texts, short enough to be kept inside the string: a second ticking by
// allocates nothing.
constexpr const char* kCountdown[] = {"Reward in 0 s", "Reward in 1 s", "Reward in 2 s",
                                      "Reward in 3 s", "Reward in 4 s", "Reward in 5 s"};
// Ties the table to the reward time: whole seconds left run from 0 to kRewardSeconds, so 5 s needs
// 6 texts. Changing the duration without the texts stops the build instead of indexing past the
// end.
static_assert(sizeof(kCountdown) / sizeof(kCountdown[0]) == static_cast<size_t>(TestAdSdk::kRewardSeconds) + 1);

// A poster for the test creatives: a warm diagonal sweep with soft bands, so the overlay reads as
// "an advert" at a glance and never as a screen of the game.
Sprite Poster() {
  // Pixels are computed only the first time; later calls find the texture by name.
  if (TextureId id = FindTexture(kPosterTexture)) return {id, {}};
  constexpr int w = 180, h = 180;
  std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Runs from 0 at the top-left pixel to 1 at the bottom-right one, where (179 + 179) / 358 =
      // 1.
      const float t = static_cast<float>(x + y) / (w + h - 2);
      // Swings between 0 and 1 and depends only on x - y, so the bands lie along the diagonal; one
      // repeats about every 52 steps of x - y.
      const float band = 0.5f + 0.5f * std::sin(static_cast<float>(x - y) * 0.12f);
      uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
      // The channel ranges are chosen to fit a byte: red goes from 250 down to 210, green stays
      // within 120 to 210 and blue within 40 to 190. Larger factors would need a clamp before the
      // cast.
      p[0] = static_cast<uint8_t>(250 - 40 * t);
      p[1] = static_cast<uint8_t>(120 + 70 * t + 20 * band);
      p[2] = static_cast<uint8_t>(40 + 150 * t * band);
      p[3] = 255;
    }
  return {CreateTexture(kPosterTexture, w, h, px.data()), {}};
}

// Takes r as top-left corner and size in the parent's space and hands Place the centre instead:
// {900, 40, 140, 140} becomes centre (970, 110), size 140 x 140.
GameObject* Box(GameObject* parent, const char* name, Rect r) {
  GameObject* go = parent->world().CreateObject(name, parent);
  UiRect(go)->Place({0, 0}, {r.x + r.w / 2, r.y + r.h / 2}, {r.w, r.h});
  return go;
}

// Pass catches as true only for what must swallow a tap, such as the backdrop, the close button
// and the banners. Decorations pass false so they don't become the pointer's target.
UIImage* Paint(GameObject* go, Color c, bool catches) {
  auto* img = go->AddComponent<UIImage>();
  img->color = c;
  img->raycastTarget = catches;
  return img;
}

// The font may shrink to 60% of the asked size, so an 84 title has a floor of 50.4.
UIText* Label(GameObject* parent, const char* name, Rect r, const char* text, float size, unsigned rgb) {
  auto* t = Box(parent, name, r)->AddComponent<UIText>();
  t->text = text;
  t->fontSize = size;
  t->color = Color::Rgb(rgb);
  t->minFontSize = size * 0.6f;
  return t;
}

// An "Ad" marker, as every test creative carries one.
void AdBadge(GameObject* parent, Rect r) {
  GameObject* badge = Box(parent, "adBadge", r);
  Paint(badge, Color::Rgb(0xf2c94c), false);
  Label(badge, "label", {0, 0, r.w, r.h}, "Ad", r.h * 0.6f, 0x1a1a1a);
}

}  // namespace

// Matches whole lower-case words only. On an unknown word *out is left untouched, so a caller's
// default survives.
bool ParseTestAdsMode(std::string_view text, TestAdsMode* out) {
  if (text == "off") *out = TestAdsMode::Off;
  else if (text == "ready") *out = TestAdsMode::Ready;
  else if (text == "slow") *out = TestAdsMode::Slow;
  else if (text == "fail") *out = TestAdsMode::Fail;
  else return false;
  return true;
}

// Gives the same words that ParseTestAdsMode accepts, so a name can be parsed back to its mode.
const char* TestAdsModeName(TestAdsMode mode) {
  switch (mode) {
    case TestAdsMode::Off: return "off";
    case TestAdsMode::Ready: return "ready";
    case TestAdsMode::Slow: return "slow";
    case TestAdsMode::Fail: return "fail";
  }
  return "off";
}

// The frame hook is not removed when this object goes, so it holds a weak reference to alive_ and
// checks it before touching this. Capturing the shared pointer itself would keep the flag alive
// and defeat the check.
TestAdSdk::TestAdSdk(World& world, TestAdsMode mode) : world_(world), mode_(mode), alive_(std::make_shared<bool>(true)) {
  due_.reserve(16);
  units_.reserve(4);
  std::weak_ptr<bool> alive = alive_;
  world_.AddFrameHook([this, alive](float) {
    if (alive.expired()) return;
    Step(world_.time().unscaledDeltaTime);
  });
  Log::Info(std::string("test ads: ") + TestAdsModeName(mode) + " (the desktop's test-ad SDK)");
}

// Expires the hook's weak reference; from here on the hook returns before it uses the dangling
// this.
TestAdSdk::~TestAdSdk() { alive_.reset(); }

// Logs only the key's length, so the key itself stays out of the log; it is not stored either.
void TestAdSdk::SetSdkKey(const std::string& key) {
  Log::Info("test ads: sdk key set (" + std::to_string(key.size()) + " characters)");
}

// Works once: initializing_ is not cleared again, so repeated calls cannot queue a second
// SdkStarted.
void TestAdSdk::Initialize() {
  if (initializing_) return;
  initializing_ = true;
  Schedule(mode_ == TestAdsMode::Slow ? kSlowStartSeconds : kStartSeconds, AdEvent{AdEventKind::SdkStarted, {}, 0, {}, 0});
}

// Stores an absolute time on the SDK's own clock, which advances only in Step. A load asked for at
// now_ = 3 in ready mode is due at 3.5.
void TestAdSdk::Schedule(float after, AdEvent event) { due_.push_back({now_ + after, std::move(event)}); }

void TestAdSdk::Step(float dt) {
  // A zero or negative frame time leaves the clock where it is, so it cannot run backwards.
  now_ += dt > 0 ? dt : 0;
  // In the order they fell due; what a raised event causes lands later.
  for (size_t i = 0; i < due_.size();) {
    // The small tolerance keeps rounding in the summed frame times from delaying an event by a
    // frame.
    if (due_[i].at <= now_ + 1e-9) {
      AdEvent e = std::move(due_[i].event);
      // The event is moved out and erased before Raise, so a listener that asks for another load
      // can append to due_ without disturbing it. The index stays put because the next entry has
      // slid into this place.
      due_.erase(due_.begin() + static_cast<long>(i));
      if (e.kind == AdEventKind::InterstitialLoaded || e.kind == AdEventKind::RewardedLoaded ||
          e.kind == AdEventKind::InterstitialLoadFailed || e.kind == AdEventKind::RewardedLoadFailed) {
        const bool rewarded = e.kind == AdEventKind::RewardedLoaded || e.kind == AdEventKind::RewardedLoadFailed;
        const bool filled = e.kind == AdEventKind::InterstitialLoaded || e.kind == AdEventKind::RewardedLoaded;
        // The unit changes state before the event is raised, so a listener asking whether the ad
        // is ready gets the new answer. A failed load returns to Empty, which is what lets Load
        // accept a retry.
        UnitOf(e.adUnitId, rewarded).fill = filled ? Fill::Ready : Fill::Empty;
      }
      Raise(std::move(e));
    } else {
      ++i;
    }
  }
  if (overlay_ == Overlay::None) return;

  const double shown = now_ - overlaySince_;
  if (overlay_ == Overlay::Interstitial) {
    // Show hides the button for an interstitial, and this reveals it once; the activeSelf test
    // avoids setting it again each frame.
    if (GameObject* c = closeBtn_.Get(); c && !c->activeSelf() && shown >= kInterstitialCloseAfter) c->SetActive(true);
  } else if (!rewardGranted_) {
    if (UIImage* bar = progress_.Get()) bar->fillAmount = static_cast<float>(std::min(1.0, shown / kRewardSeconds));
    if (shown >= kRewardSeconds) {
      // Set before Raise so the reward is granted once per show. It also stops the countdown
      // updates, and CloseOverlay reads it to tell a full watch from an early close.
      rewardGranted_ = true;
      if (auto* t = countdown_.Get() ? countdown_->GetComponent<UIText>() : nullptr) t->text = "Reward earned!";
      Raise(AdEvent{AdEventKind::RewardedReceivedReward, overlayUnit_, 0, "reward", 1});
    } else {
      // Rounds up so the text shows the second still running: 1.25 s in, 3.75 s remain and it
      // reads 4. Subtracting 1e-6 keeps a remainder of 3.0000001 from reading as 4.
      const int left = static_cast<int>(std::ceil(kRewardSeconds - shown - 1e-6));
      // The label is written only when the whole second changes, not every frame.
      if (left != shownSecond_) {
        shownSecond_ = left;
        if (auto* t = countdown_.Get() ? countdown_->GetComponent<UIText>() : nullptr)
          t->text = kCountdown[std::clamp(left, 0, static_cast<int>(kRewardSeconds))];
      }
    }
  }
  TakePointer();
}

// The overlay is the only thing under the finger: its close button is hit-tested here, and the
// frame's pointer and key input is then cleared before any of the game's components read it.
void TestAdSdk::TakePointer() {
  GameObject* close = closeBtn_.Get();
  // An interstitial's button is inactive for its first seconds; over() then answers false, so a
  // tap on its place closes nothing.
  const bool closable = close && close->ActiveInHierarchy();
  auto over = [&](Vector2 p) {
    auto* rt = closable ? close->GetComponent<RectTransform>() : nullptr;
    return rt && rt->ScreenRect().Contains(p);
  };
  bool closeNow = false;
  // Walks the individual samples rather than the frame's final state, so a press and release
  // within one frame still count as a tap. Both must land on the button: sliding onto it or off it
  // does not close. closePressed_ is a member because the release may come frames later.
  for (int i = 0; i < Input::SampleCount(); ++i) {
    const Input::PointerSample& s = Input::Sample(i);
    if (s.kind == Input::PointerEventKind::Down) closePressed_ = over(s.position);
    else if (s.kind == Input::PointerEventKind::Up) {
      closeNow = closeNow || (closePressed_ && over(s.position));
      closePressed_ = false;
    }
  }
  // Nothing of this frame's input reaches the game. A finger still down stays held (without an
  // edge or a sample), so its release is seen here next frame; the touch restarts at its place.
  const bool held = Input::GetPointer();
  const Vector2 at = Input::PointerPosition();
  Input::Reset();
  if (held) {
    Input::FeedPointerDown(at);
    Input::BeginFrame(0);
  }
  // Closing waits until the input is cleared, so whatever reacts to the Hidden event does not see
  // the tap that closed the ad.
  if (closeNow) CloseOverlay();
}

void TestAdSdk::CloseOverlay() {
  if (overlay_ == Overlay::None) return;
  const bool rewarded = overlay_ == Overlay::Rewarded;
  // The overlay is marked closed before the event goes out at the end, so a listener may show the
  // next ad straight away without being refused.
  overlay_ = Overlay::None;
  closePressed_ = false;
  if (GameObject* root = overlayRoot_.Get()) root->SetActive(false);
  Log::Info(std::string("test ads: ") + (rewarded ? "rewarded video" : "interstitial") + " closed" +
            (rewarded && !rewardGranted_ ? " early, no reward" : ""));
  Raise(AdEvent{rewarded ? AdEventKind::RewardedHidden : AdEventKind::InterstitialHidden, overlayUnit_, 0, {}, 0});
}

// Adds an Empty unit for an unknown id. One id may have two entries, one per ad kind. The
// reference points into units_, so don't hold it across another call that may add a unit.
TestAdSdk::Unit& TestAdSdk::UnitOf(const std::string& id, bool rewarded) {
  for (Unit& u : units_)
    if (u.id == id && u.rewarded == rewarded) return u;
  units_.push_back(Unit{id, rewarded, Fill::Empty});
  return units_.back();
}

// Unlike UnitOf it adds nothing, which lets the readiness queries stay const and answer false for
// an unknown id.
const TestAdSdk::Unit* TestAdSdk::FindUnit(const std::string& id, bool rewarded) const {
  for (const Unit& u : units_)
    if (u.id == id && u.rewarded == rewarded) return &u;
  return nullptr;
}

void TestAdSdk::Load(const std::string& id, bool rewarded) {
  Unit& u = UnitOf(id, rewarded);
  // A call while the unit is loading or already filled is dropped without an event of its own.
  if (u.fill != Fill::Empty) return;  // one load at a time per unit, as the real SDKs keep it
  u.fill = Fill::Loading;
  if (mode_ == TestAdsMode::Fail) {
    Schedule(kFillSeconds, AdEvent{rewarded ? AdEventKind::RewardedLoadFailed : AdEventKind::InterstitialLoadFailed,
                                   id, kNoFillError, {}, 0});
  } else {
    Schedule(mode_ == TestAdsMode::Slow ? kSlowFillSeconds : kFillSeconds,
             AdEvent{rewarded ? AdEventKind::RewardedLoaded : AdEventKind::InterstitialLoaded, id, 0, {}, 0});
  }
}

void TestAdSdk::LoadInterstitial(const std::string& adUnitId) { Load(adUnitId, false); }
void TestAdSdk::LoadRewardedAd(const std::string& adUnitId) { Load(adUnitId, true); }

bool TestAdSdk::IsInterstitialReady(const std::string& adUnitId) const {
  const Unit* u = FindUnit(adUnitId, false);
  return u && u->fill == Fill::Ready;
}

bool TestAdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
  const Unit* u = FindUnit(adUnitId, true);
  return u && u->fill == Fill::Ready;
}

void TestAdSdk::ShowInterstitial(const std::string& adUnitId) { Show(adUnitId, false); }
void TestAdSdk::ShowRewardedAd(const std::string& adUnitId) { Show(adUnitId, true); }

void TestAdSdk::Show(const std::string& id, bool rewarded) {
  Unit& u = UnitOf(id, rewarded);
  // A refusal is raised at once rather than queued. If only an open overlay was in the way, the
  // unit keeps its fill and can be shown later.
  if (u.fill != Fill::Ready || overlay_ != Overlay::None) {
    Raise(AdEvent{rewarded ? AdEventKind::RewardedDisplayFailed : AdEventKind::InterstitialDisplayFailed, id,
                  kNotReadyError, {}, 0});
    return;
  }
  // Emptied at the start of the show, so the next load can already run while this ad is on screen.
  u.fill = Fill::Empty;  // a shown ad is used up
  // Must come before the lines below, which fill in the objects it creates; they are reused, so
  // each show resets what the last one left.
  BuildOverlay();
  overlay_ = rewarded ? Overlay::Rewarded : Overlay::Interstitial;
  overlayUnit_ = id;
  overlaySince_ = now_;
  rewardGranted_ = false;
  closePressed_ = false;
  // Matches no remaining second, so the first Step of a video writes the countdown text.
  shownSecond_ = -1;
  if (auto* t = title_.Get() ? title_->GetComponent<UIText>() : nullptr)
    t->text = rewarded ? "Test rewarded video" : "Test interstitial";
  if (UIImage* bar = progress_.Get()) {
    bar->fillAmount = 0;
    // The parent is the track, so toggling it hides or shows the track and its fill together.
    bar->gameObject()->parent()->SetActive(rewarded);
  }
  if (GameObject* c = countdown_.Get()) {
    c->SetActive(rewarded);
    if (auto* t = c->GetComponent<UIText>()) t->text = kCountdown[static_cast<int>(kRewardSeconds)];
  }
  // A video can be closed at any time (forfeiting the reward); an interstitial only after a while.
  if (GameObject* c = closeBtn_.Get()) c->SetActive(rewarded);
  if (GameObject* root = overlayRoot_.Get()) root->SetActive(true);
  Log::Info(std::string("test ads: ") + (rewarded ? "rewarded video" : "interstitial") + " shown");
  // Only a video announces that it is displayed; an interstitial that opens raises nothing until
  // it is closed.
  if (rewarded) Raise(AdEvent{AdEventKind::RewardedDisplayed, id, 0, {}, 0});
}

// Builds the overlay once and leaves it hidden. Both ad kinds use the same objects, and Show
// switches the parts that differ.
void TestAdSdk::BuildOverlay() {
  if (overlayRoot_) return;
  Canvas* canvas = Canvas::Create("AdOverlay", kOverlaySortOrder);
  if (!canvas) return;
  GameObject* root = canvas->gameObject();
  DontDestroyOnLoad(root);
  overlayRoot_ = Ref<GameObject>(root);
  // The backdrop catches every press, so nothing of the game's UI is under the pointer.
  GameObject* back = world_.CreateObject("backdrop", root);
  UiRect(back)->Stretch();
  Paint(back, Color::Rgb(0x0d1117), true);

  AdBadge(root, {40, 60, 110, 70});
  Label(root, "network", {170, 60, 600, 70}, "Fleetforge test ads", 40, 0x8b95a5)->hAlign = HAlign::Left;

  GameObject* card = Box(root, "creative", {90, 360, 900, 900});
  Paint(card, Color::White(), false)->sprite = Poster();
  title_ = Ref<GameObject>(Label(card, "title", {40, 300, 820, 150}, "Test interstitial", 84, 0xffffff)->gameObject());
  title_->GetComponent<UIText>()->outline = 4;
  title_->GetComponent<UIText>()->outlineColor = Color::Rgb(0x5a2a10);
  Label(card, "sub", {40, 470, 820, 70}, "A test ad: no ad network is used", 40, 0x3a1a08);
  // The creative's call to action, painted only: a tap anywhere on the ad goes nowhere.
  GameObject* cta = Box(card, "callToAction", {250, 660, 400, 130});
  Paint(cta, Color::Rgb(0x1f9d55), false);
  Label(cta, "label", {0, 0, 400, 130}, "Play now", 56, 0xffffff);

  countdown_ = Ref<GameObject>(Label(root, "countdown", {140, 1380, 800, 130}, "Reward in 5 s", 80, 0xf2f5fa)->gameObject());
  // The video's progress: a track and its fill, shown with the countdown.
  GameObject* track = Box(root, "progress", {90, 1560, 900, 24});
  Paint(track, Color::Rgb(0x2b3240), false);
  GameObject* bar = Box(track, "fill", {0, 0, 900, 24});
  UIImage* fill = Paint(bar, Color::Rgb(0xf2c94c), false);
  fill->fillAmount = 0;
  fill->fillDirection = FillDirection::LeftToRight;
  progress_ = Ref<UIImage>(fill);

  GameObject* close = Box(root, "closeBtn", {900, 40, 140, 140});
  Paint(close, Color::Rgb(0x2b3240), true);
  // No click handler is attached: TakePointer clears the input and does the hit test itself.
  close->AddComponent<Button>();
  Label(close, "label", {0, 0, 140, 140}, "X", 72, 0xffffff);
  closeBtn_ = Ref<GameObject>(close);
  root->SetActive(false);
}

// Records the settings only. There is one banner slot, and calls naming any other unit are
// ignored.
void TestAdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
  bannerUnit_ = adUnitId;
  bannerPosition_ = position;
}

void TestAdSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
  if (adUnitId != bannerUnit_) return;
  // Kept as well as applied, so a colour set before the strip exists is used when BuildBanner
  // paints it.
  bannerBackground_ = color;
  if (GameObject* b = banner_.Get())
    if (auto* img = b->GetComponent<UIImage>()) img->color = color;
}

void TestAdSdk::BuildBanner() {
  if (banner_) return;
  Canvas* canvas = Canvas::Create("AdBannerLayer", kBannerSortOrder);
  if (!canvas) return;
  DontDestroyOnLoad(canvas->gameObject());
  const int p = static_cast<int>(bannerPosition_);
  // Relies on BannerPosition numbering its places row by row, three to a row: 7 gives row 2,
  // column 1, the bottom centre. Reordering the enum would move the banner.
  const int row = p / 3, column = p % 3;  // top, centre, bottom; left, centre, right
  const float w = column == 1 ? kW : 840;  // 320 dp at the sides, the full width in the middle
  const float x = column == 0 ? 0 : column == 1 ? 0 : kW - w;
  const float y = row == 0 ? 0 : row == 1 ? (kH - kBannerHeight) / 2 : kH - kBannerHeight;
  GameObject* strip = Box(canvas->gameObject(), "Banner", {x, y, w, kBannerHeight});
  Paint(strip, bannerBackground_, true);  // a tap on it is the ad's, not the game's
  // The 760 wide creative is centred in the strip: with w = 840 it starts at 420 - 380 = 40 and
  // leaves 40 on each side.
  GameObject* art = Box(strip, "creative", {w / 2 - 380, 12, 760, kBannerHeight - 24});
  Paint(art, Color::White(), false)->sprite = Poster();
  Label(art, "label", {0, 0, 760, kBannerHeight - 24}, "Test banner ad", 48, 0x3a1a08);
  AdBadge(strip, {12, 12, 64, 40});
  banner_ = Ref<GameObject>(strip);
  strip->SetActive(false);
}

void TestAdSdk::ShowBanner(const std::string& adUnitId) {
  if (adUnitId != bannerUnit_) return;
  // Built on the first show, so the position and colour set up to then are the ones used; later
  // shows only reactivate the strip.
  BuildBanner();
  if (GameObject* b = banner_.Get()) b->SetActive(true);
}

void TestAdSdk::HideBanner(const std::string& adUnitId) {
  if (adUnitId != bannerUnit_) return;
  // Hiding before the first show finds no object and does nothing.
  if (GameObject* b = banner_.Get()) b->SetActive(false);
}

// Like CreateBanner, this only stores the unit and its corner, which BuildMediumBanner reads at
// the first show.
void TestAdSdk::CreateMediumBanner(const std::string& adUnitId, float x, float y) {
  mediumUnit_ = adUnitId;
  mediumX_ = x;
  mediumY_ = y;
}

void TestAdSdk::BuildMediumBanner() {
  if (mediumBanner_) return;
  Canvas* canvas = Canvas::Create("AdMediumBannerLayer", kBannerSortOrder);
  if (!canvas) return;
  DontDestroyOnLoad(canvas->gameObject());
  GameObject* box = Box(canvas->gameObject(), "MediumBanner", {mediumX_, mediumY_, kMediumBannerW, kMediumBannerH});
  // The poster is the box's own image here, so the whole box catches taps.
  Paint(box, Color::White(), true)->sprite = Poster();
  Label(box, "label", {40, 240, kMediumBannerW - 80, 160}, "Test medium banner", 64, 0x3a1a08);
  AdBadge(box, {16, 16, 90, 56});
  mediumBanner_ = Ref<GameObject>(box);
  box->SetActive(false);
}

void TestAdSdk::ShowMediumBanner(const std::string& adUnitId) {
  if (adUnitId != mediumUnit_) return;
  BuildMediumBanner();
  if (GameObject* b = mediumBanner_.Get()) b->SetActive(true);
}

void TestAdSdk::HideMediumBanner(const std::string& adUnitId) {
  if (adUnitId != mediumUnit_) return;
  if (GameObject* b = mediumBanner_.Get()) b->SetActive(false);
}

}  // namespace ff::host
