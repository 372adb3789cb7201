/*
 * Animates a gain as icons that burst from a point and curve into the purse's counter while its
 * number ticks up. The balance is read from GameManager and never changed here: each purse keeps
 * an owed amount, and the counter shows the balance less that. Fly either launches at once or,
 * while the component is inactive or disabled, holds the amount as pending until OnEnable launches
 * it. Update then moves the icons, lands them and eases the owed amount down to nothing.
 */
#include "core/ui/gain_flight.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/game_manager.h"
#include "core/ui/feedback.h"
#include "core/ui/kit.h"
#include "platform/app.h"
#include "platform/time.h"

namespace Script::UI {

namespace {

constexpr float kTau = 6.2831853f;

// Starts at a and ends at d; b and c only pull the curve towards them.
ff::Vector2 Bezier(ff::Vector2 a, ff::Vector2 b, ff::Vector2 c, ff::Vector2 d, float t) {
  const float u = 1 - t;
  return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

float EaseOutCubic(float u) {
  const float v = 1 - u;
  return 1 - v * v * v;
}

int64_t Balance(Purse p) { return p == Purse::money ? GameManager::Money : GameManager::Gem; }

}  // namespace

bool GainFlights::ShowsSettled() { return ff::App::Headless(); }

void GainFlights::Awake() {
  // A duplicate builds no pool, as its object is already due for destruction.
  if (!RegisterSingleton()) return;
  for (size_t i = 0; i < pool_.size(); ++i) {
    Icon& icon = pool_[i];
    ff::GameObject* go = kit::Box(gameObject(), "gainIcon" + std::to_string(i), {0, 0, kIconSize, kIconSize});
    icon.image = ff::Ref<ff::UIImage>(kit::Image(go, kit::kGold, false));
    icon.go = ff::Ref<ff::GameObject>(go);
    // Pooled icons stay hidden until Launch takes them, so a gain creates no objects.
    go->SetActive(false);
  }
}

void GainFlights::OnEnable() {
  for (Purse p : {Purse::money, Purse::gem}) {
    Tick& t = TickOf(p);
    if (t.pending <= 0) continue;
    const auto amount = static_cast<int64_t>(t.pending);
    // Without this subtraction the amount would count twice, since Fly added it to owed and Launch
    // adds it again.
    t.owed -= t.pending;  // Launch owes it again, this time in the air
    t.pending = 0;
    Launch(p, amount, ScreenCentre());
  }
}

void GainFlights::OnDisable() { SettleAll(); }

// Ends the animation at once: icons are freed, counters regain their normal size, and amounts in
// the air stop being held back. Pending gains survive, as they have not been launched yet.
void GainFlights::SettleAll() {
  for (Icon& icon : pool_)
    if (icon.busy) {
      icon.busy = false;
      if (ff::GameObject* go = icon.go.Get()) go->SetActive(false);
    }
  for (Tick& t : ticks_) {
    t.owed = t.pending;  // what waits for the next show stays owed
    t.owedFrom = t.owed;
    t.flying = 0;
    t.bump = -1;
  }
  for (const Counter* c : {&money, &gem})
    if (ff::UIImage* icon = c->icon.Get()) icon->gameObject()->transform.localScale = {1, 1, 1};
}

ff::Vector2 GainFlights::ScreenCentre() const {
  if (auto* rt = gameObject()->GetComponent<ff::RectTransform>()) return rt->ScreenRect().Centre();
  return {540, 960};
}

ff::Vector2 GainFlights::CounterCentre(Purse p) const {
  const Counter& c = CounterOf(p);
  // The icon is the preferred target, then the text; with neither, WorldPos gets null and returns
  // its default vector.
  ff::GameObject* at = c.icon ? c.icon->gameObject() : c.text ? c.text->gameObject() : nullptr;
  const ff::Vector3 w = WorldPos(at);
  return {w.x, w.y};
}

void GainFlights::FlyFrom(Purse purse, int64_t amount, ff::GameObject* from) {
  if (from) {
    const ff::Vector3 w = WorldPos(from);
    Fly(purse, amount, {w.x, w.y});
  } else {
    Fly(purse, amount, ScreenCentre());
  }
}

void GainFlights::Fly(Purse purse, int64_t amount, ff::Vector2 from) {
  if (amount <= 0) return;
  // pending is always counted inside owed too, so the counter holds the gain back even before it
  // flies.
  if (!gameObject()->ActiveInHierarchy() || !enabled()) {
    Tick& t = TickOf(purse);
    t.pending += static_cast<double>(amount);
    t.owed += static_cast<double>(amount);
    return;
  }
  Launch(purse, amount, from);
}

// Sends up icons for a gain and schedules its tick-up. Busy icons are not reused, so a crowded
// pool may give fewer than wanted, or none; the whole amount is owed and ticks up all the same.
void GainFlights::Launch(Purse purse, int64_t amount, ff::Vector2 from) {
  Tick& t = TickOf(purse);
  // Small gains get one icon per unit: a gain of 3 sends at most 3.
  const int wanted = static_cast<int>(std::min<int64_t>(amount, purse == Purse::money ? kMoneyIcons : kGemIcons));
  const ff::Vector2 to = CounterCentre(purse);
  const ff::UIImage* look = CounterOf(purse).icon.Get();
  int launched = 0;
  for (Icon& icon : pool_) {
    if (launched == wanted) break;
    if (icon.busy || !icon.go) continue;
    const int i = launched++;
    // Spreads the landings evenly: of 5 icons the third has k = 2 / 4 = 0.5 and lands midway
    // between the first and the last. A single icon also takes the midpoint.
    const float k = wanted > 1 ? static_cast<float>(i) / static_cast<float>(wanted - 1) : 0.5f;
    icon.busy = true;
    icon.purse = purse;
    icon.launch = clock_;
    icon.seconds = kFirstLanding + (kLastLanding - kFirstLanding) * k;
    // A burst outwards all round, then in to the counter from below it.
    const float angle = kTau * (static_cast<float>(i) + 0.25f) / static_cast<float>(wanted) + 0.6f * static_cast<float>(t.flying);
    // Alternating reaches of 170 and 210 keep the burst from forming a plain ring.
    const float reach = 170 + 40 * static_cast<float>(i % 2);
    icon.p0 = from;
    icon.p1 = from + ff::Vector2{std::cos(angle) * reach, std::sin(angle) * reach};
    icon.p2 = to + ff::Vector2{(k - 0.5f) * 260, 420};
    icon.p3 = to;
    if (ff::UIImage* img = icon.image.Get()) {
      if (look) {
        img->sprite = look->sprite;
        img->color = look->color;
      }
    }
    ff::GameObject* go = icon.go.Get();
    go->transform.localScale = {0.3f, 0.3f, 1};
    go->SetActive(true);
    PlaceAt(go, {from.x, from.y, 0});
    ++t.flying;
  }
  // The tick-up runs from the first landing to the last. A gain while one is due keeps its
  // start (a tick-up under way carries on from now) and runs it on to its own last landing, so
  // the number never stops, jumps or goes back.
  const bool owing = t.owed - t.pending > 0;
  const double first = clock_ + (launched > 1 ? kFirstLanding : (kFirstLanding + kLastLanding) / 2);
  const double last = clock_ + (launched > 1 ? kLastLanding : (kFirstLanding + kLastLanding) / 2);
  t.owed += static_cast<double>(amount);
  // Easing restarts from the whole sum. If 20 is still owed and 50 arrives, the tick-up now runs
  // down from 70.
  t.owedFrom = t.owed;
  t.start = !owing ? first : std::max(clock_, t.start);
  t.end = std::max(t.end, last);
  // Written at once so that the counter already holds back the new gain before the first icon
  // lands.
  WriteCounter(purse);
}

void GainFlights::Land(Icon& icon) {
  icon.busy = false;
  if (ff::GameObject* go = icon.go.Get()) go->SetActive(false);
  Tick& t = TickOf(icon.purse);
  if (t.flying > 0) --t.flying;
  // Zero starts the counter icon's bump, and a landing during a bump restarts it; -1 means none is
  // running.
  t.bump = 0;
}

void GainFlights::Update() {
  const float dt = ff::Time::unscaledDeltaTime();
  // Launch times and tick-ups share this clock, which follows unscaled time and so ignores the
  // game's time scale.
  clock_ += dt;
  for (Icon& icon : pool_) {
    if (!icon.busy) continue;
    const float u = std::clamp(static_cast<float>((clock_ - icon.launch) / icon.seconds), 0.f, 1.f);
    // Landing is handled before the purse loop below, so the bump starts in the same frame.
    if (u >= 1) {
      Land(icon);
      continue;
    }
    ff::GameObject* go = icon.go.Get();
    if (!go) {
      icon.busy = false;
      continue;
    }
    const ff::Vector2 p = Bezier(icon.p0, icon.p1, icon.p2, icon.p3, u);
    PlaceAt(go, {p.x, p.y, 0});
    // Pops to full size as it bursts out, a little smaller as it reaches the counter.
    const float s = u < 0.15f ? 0.3f + 0.7f * (u / 0.15f) : 1.0f - 0.3f * (u - 0.15f) / 0.85f;
    go->transform.localScale = {s, s, 1};
  }
  for (Purse p : {Purse::money, Purse::gem}) {
    Tick& t = TickOf(p);
    const double inFlight = t.owed - t.pending;
    if (inFlight > 0 && clock_ >= t.start) {
      const double span = t.end - t.start;
      const float u = span > 0 ? std::clamp(static_cast<float>((clock_ - t.start) / span), 0.f, 1.f) : 1.f;
      const double flownFrom = t.owedFrom - t.pending;
      // Computed from owedFrom rather than from the last frame's owed, so frame rate does not
      // alter the curve. With 50 owed, half way through the span 50 * 0.125 = 6.25 is left, and at
      // the end exactly the pending part.
      t.owed = t.pending + (u >= 1 ? 0.0 : flownFrom * (1.0 - EaseOutCubic(u)));
      WriteCounter(p);
    }
    ff::UIImage* icon = CounterOf(p).icon.Get();
    if (t.bump >= 0 && icon) {
      t.bump += dt;
      const float b = t.bump / kBumpSeconds;
      // Half a sine wave: the size rises to 1.28 at the middle of the bump and returns to 1.
      const float s = b >= 1 ? 1.f : 1.f + 0.28f * std::sin(3.1415927f * b);
      icon->gameObject()->transform.localScale = {s, s, 1};
      if (b >= 1) t.bump = -1;
    }
  }
}

int64_t GainFlights::Owed(Purse purse) const {
  const double owed = TickOf(purse).owed;
  // Rounds up so that the counter never runs ahead: 6.25 owed on a balance of 150 shows 143. The
  // small tolerance keeps a rounding residue such as 50.0000001 from becoming 51.
  return owed > 0 ? static_cast<int64_t>(std::ceil(owed - 1e-6)) : 0;
}

int64_t GainFlights::Shown(Purse purse, int64_t balance) const {
  if (ShowsSettled()) return balance;
  // Spending can take the balance below what is owed; 20 with 50 owed shows 0, not -30.
  return std::max<int64_t>(0, balance - Owed(purse));
}

int64_t GainFlights::Shown(Purse purse) const { return Shown(purse, Balance(purse)); }

void GainFlights::WriteCounter(Purse purse) const {
  ff::UIText* text = CounterOf(purse).text.Get();
  if (!text) return;
  const int64_t shown = Shown(purse);
  if (purse == Purse::money)
    SetText(text, GameManager::NumFormat(shown));
  else
    SetText(text, {}, shown);
}

int GainFlights::Flying(Purse purse) const { return TickOf(purse).flying; }
int GainFlights::Flying() const { return ticks_[0].flying + ticks_[1].flying; }

ff::GameObject* GainFlights::PoolIcon(int i) const {
  return i >= 0 && i < kPoolSize ? pool_[static_cast<size_t>(i)].go.Get() : nullptr;
}

void FlyGain(Purse purse, int64_t amount, ff::GameObject* from) {
  // With no instance only the animation is lost, as the balance does not depend on it.
  if (GainFlights* flights = GainFlights::Instance()) flights->FlyFrom(purse, amount, from);
}

}  // namespace Script::UI
