#pragma once
// Coins and gems that fly to their counter. A gain of a discrete moment (a claim, a sale, a run's
// reward) is added to the balance and saved at once, as before; only the counter's number lags:
// a handful of icons burst from where the gain happened and curve to the counter on the top bar,
// landing staggered, and as they land the counter ticks up (ease-out) to the true total, its icon
// bumping at each landing. The income that trickles in every second is not flown: the counter
// shows it at once, on top of what is still in flight.
//
// The icons are a fixed pool made at creation: a gain takes idle icons (fewer when the pool is
// busy; the tick-up runs all the same) and a landed icon goes back idle, so gains allocate
// nothing. A gain while the counters are hidden (a run's reward, paid in the rush) waits and
// flies from the screen's centre when they show again.
//
// Headless play shows the settled number at once (the icons still fly): scripted play reads the
// counters right after a gain.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/order.h"
#include "core/singleton.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Script::UI {

enum class Purse : uint8_t { money, gem };

class GainFlights : public Singleton<GainFlights> {
 public:
  static constexpr int kPoolSize = 24;
  static constexpr int kMoneyIcons = 6;
  static constexpr int kGemIcons = 5;
  static constexpr float kFirstLanding = 0.6f;  // seconds from the gain to the first icon home
  static constexpr float kLastLanding = 0.9f;   // ... and to the last; the tick-up ends there
  static constexpr float kIconSize = 60;        // px
  static constexpr float kBumpSeconds = 0.18f;

  // One counter of the top bar: its number and its icon (the flying icons copy the icon's look).
  struct Counter {
    ff::Ref<ff::UIText> text;
    ff::Ref<ff::UIImage> icon;
  };
  Counter money;
  Counter gem;

  int ExecutionOrder() const override { return Script::order::Hud; }
  // Registers; makes the pool under this object.
  void Awake() override;
  // Flights that waited for the counters leave now.
  void OnEnable() override;
  // The counters go away: every flight lands at once.
  void OnDisable() override;
  void Update() override;

  // amount has just been added to the balance of purse: icons fly from `from` (a screen
  // position) to its counter; none for amount <= 0.
  void Fly(Purse purse, int64_t amount, ff::Vector2 from);
  // The same from the centre of a screen element (a pressed button); from the screen's centre
  // for none.
  void FlyFrom(Purse purse, int64_t amount, ff::GameObject* from);

  // The number the counter shows for the true balance: the balance less what is still in flight
  // (never below 0), or the balance itself where the settled number is shown.
  int64_t Shown(Purse purse, int64_t balance) const;
  // The same for the game state's balance now.
  int64_t Shown(Purse purse) const;
  // Writes the counter's text from Shown (the money format for money).
  void WriteCounter(Purse purse) const;
  // What is still to land on the counter, whole units.
  int64_t Owed(Purse purse) const;
  // Icons in the air now, for one purse or both.
  int Flying(Purse purse) const;
  int Flying() const;
  // The pool, for tests: its size never changes.
  int PoolSize() const { return static_cast<int>(pool_.size()); }
  ff::GameObject* PoolIcon(int i) const;

  // True where the counter text shows the settled balance at once (headless play).
  static bool ShowsSettled();

 private:
  struct Tick {
    double owed = 0;        // still in flight, not shown
    double owedFrom = 0;    // owed when the current tick-up began
    double start = 0;       // the tick-up's clock span
    double end = 0;
    double pending = 0;     // gained while hidden: flies at the next show
    float bump = -1;        // seconds since the icon's last bump; < 0 none
    int flying = 0;
  };
  struct Icon {
    ff::Ref<ff::GameObject> go;
    ff::Ref<ff::UIImage> image;
    Purse purse = Purse::money;
    bool busy = false;
    double launch = 0;
    float seconds = 0;               // launch to landing
    ff::Vector2 p0, p1, p2, p3;      // the curve: start, burst, approach, counter
  };

  Tick& TickOf(Purse p) { return p == Purse::money ? ticks_[0] : ticks_[1]; }
  const Tick& TickOf(Purse p) const { return p == Purse::money ? ticks_[0] : ticks_[1]; }
  const Counter& CounterOf(Purse p) const { return p == Purse::money ? money : gem; }
  ff::Vector2 CounterCentre(Purse p) const;
  ff::Vector2 ScreenCentre() const;
  void Launch(Purse purse, int64_t amount, ff::Vector2 from);
  void Land(Icon& icon);
  void SettleAll();

  std::array<Icon, kPoolSize> pool_{};
  std::array<Tick, 2> ticks_{};
  double clock_ = 0;  // unscaled seconds this component has run
};

// The flights of the counters in the scene, when there are any (a gain with none shows nothing
// more than the counter's new number).
void FlyGain(Purse purse, int64_t amount, ff::GameObject* from);

}  // namespace Script::UI
