#pragma once
// The editor values of the enemy props the rush lane shows at its sides, read from
// content/props.json and validated whole like every content file: a wrong type, a missing or
// unknown field, a prop placed where the lane's rows or the ship can reach, or cadences that
// would keep more copies alive than a pool may hold refuse the content with one line naming
// the file and the field. The reasons for the values are in content/README.md.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/content_section.h"
#include "core/content_slot.h"
#include "platform/math.h"

namespace Props {

// Where a prop may stand: the side strips between the lane's outer edge and the edge of the
// lane camera's view, between the HUD's top band and the hint at the bottom. The inner bound
// is past the ship's reach (its border at x 45 plus the 6 units its side check looks ahead),
// so the ship's line casts never meet a projectile and nothing a prop fires crosses a row.
inline constexpr float kSideInnerX = 51.5f;
inline constexpr float kSideOuterX = 62.f;
inline constexpr float kSideLowY = -28.f;
inline constexpr float kSideHighY = 148.f;
// The most copies one pool may hold (a cadence of 0 fires at every physics step).
inline constexpr int kMaxPoolCopies = 256;
// The physics step the pools are sized for (the engine's default).
inline constexpr float kPoolStep = 0.02f;

// A projectile: EnemyMover's speed, EnemyDestroyByTime's lifetime, and its look (a glowing
// streak length x width, nose first).
#define FF_SHOT_FIELDS(X)                                                                \
  X(float, speed, 0, Script::NumberIn(0, 1000), "units per second")                      \
  X(float, lifetime, 0, Script::NumberIn(0.01, 60), "seconds; long enough to fly off view") \
  X(float, length, 0, Script::NumberIn(0.05, 20), "the streak's length")                  \
  X(float, width, 0, Script::NumberIn(0.05, 20), "the streak's width")                    \
  X(ff::Color, colour, (ff::Color{}), Script::UnitColour(), "a warm enemy colour")

struct ShotSettings {
  FF_CONTENT_SECTION(FF_SHOT_FIELDS)
};

// The muzzle flash: its lifetime and size.
#define FF_FLASH_FIELDS(X)                                                \
  X(float, lifetime, 0, Script::NumberIn(0.01, 5), "a flash of a few frames") \
  X(float, size, 0, Script::NumberIn(0.1, 20), "world units")               \
  X(ff::Color, colour, (ff::Color{}), Script::UnitColour(), "its glow")

struct FlashSettings {
  FF_CONTENT_SECTION(FF_FLASH_FIELDS)
};

enum class PropKind { Ship01, Ship02, Ship03, Tower01 };

// An entry's EnemyRandomMover, when it has one: the prop bobs.
#define FF_MOVER_FIELDS(X)                                                          \
  X(float, timeMove, 0, Script::NumberIn(0, 100), "seconds of a bob")               \
  X(float, amplitude, 0, Script::NumberIn(0, 5), "world units; inside the side strip")

struct MoverSettings {
  bool on = false;  // the entry has one
  FF_CONTENT_SECTION(FF_MOVER_FIELDS)
};

// The prop's code name as props.json spells it ("EnemyShip_01"...).
const char* KindName(PropKind kind);

// "kind": one of the four code names.
struct PropKindRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, PropKind* out) const {
    std::string kind;
    if (!r.StringValue(v, at, true, &kind)) return false;
    for (PropKind k : {PropKind::Ship01, PropKind::Ship02, PropKind::Ship03, PropKind::Tower01})
      if (kind == KindName(k)) {
        *out = k;
        return true;
      }
    return r.Fail(at, "\"" + kind + "\" is not one of EnemyShip_01, EnemyShip_02, EnemyShip_03, EnemyTower_01");
  }
};

// [x, y], each within -10000..10000; z is 0.
struct PropPointRule {
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, ff::Vector3* out) const {
    if (!v.is_array()) return r.Fail(at, "expected a list, got " + r.KindOf(v));
    if (v.size() < 2) return r.Fail(at, "needs at least 2 entries");
    if (v.size() != 2) return r.Fail(at, "expected [x, y], got " + std::to_string(v.size()) + " numbers");
    out->z = 0;
    return r.NumberValue(v[0], Reader::Index(at, 0), -10000, 10000, &out->x) &&
           r.NumberValue(v[1], Reader::Index(at, 1), -10000, 10000, &out->y);
  }
};

// A field only the kinds named take (the entry's reader knows kind()); for another kind the
// field is unknown.
template <class Rule>
struct KindsRule {
  unsigned kinds;
  Rule rule;
  template <class Reader>
  bool Applies(const Reader& r) const {
    return (kinds >> static_cast<unsigned>(r.kind())) & 1u;
  }
  template <class Reader, class Json, class T>
  bool Read(Reader& r, const Json& v, const std::string& at, T* out) const {
    return rule.Read(r, v, at, out);
  }
};
inline constexpr unsigned kShips = 0b0111, kShips02And03 = 0b0110, kShip03 = 0b0100,
                          kTower01 = 0b1000;
template <class Rule>
KindsRule<Rule> For(unsigned kinds, Rule rule) {
  return {kinds, rule};
}

// "EnemyRandomMover", which any prop may have: read, the prop bobs.
struct MoverRule {
  static constexpr bool optional = true;
  template <class Reader, class Json>
  bool Read(Reader& r, const Json& v, const std::string& at, MoverSettings* out) const {
    if (!Reader::ReadSection(r, v, at, out)) return false;
    out->on = true;
    return true;
  }
};

// An entry of "props": its kind, the fields that kind takes (in the order each kind lists
// them), where it stands and how big it is, and its mover when it bobs.
inline constexpr double kMaxCadence = 600;  // seconds; 0 fires at every physics step
#define FF_PROP_FIELDS(X)                                                                                          \
  X(PropKind, kind, "kind", PropKind::Ship01, Props::PropKindRule{}, "the code name")                               \
  X(float, fireRate, "fireRate", 0, Props::For(kShips, Script::NumberIn(0, kMaxCadence)), "EnemyShip_01/02/03")      \
  X(int32_t, fireCount, "fireCount", 0, Props::For(kShip03, Script::IntIn(0, 1000)), "volleys of a burst")                            \
  X(float, fireCountTime, "fireCountTime", 0, Props::For(kShip03, Script::NumberIn(0, kMaxCadence)), "between bursts")            \
  X(float, fireRateBigBullets, "fireRateBigBullets", 0, Props::For(kShip03, Script::NumberIn(0, kMaxCadence)), "seconds")  \
  X(float, fireRateRocket, "fireRateRocket", 0, Props::For(kShips02And03, Script::NumberIn(0, kMaxCadence)), "seconds")    \
  X(float, fireRateTorpedo, "fireRateTorpedo", 0, Props::For(kShips02And03, Script::NumberIn(0, kMaxCadence)), "seconds")  \
  X(float, fireRateTorpedoBig, "fireRateTorpedoBig", 0, Props::For(kShip03, Script::NumberIn(0, kMaxCadence)), "seconds")  \
  X(float, facing, "facing", 0, Props::For(kTower01, Script::NumberIn(-360, 360)),                                   \
    "the tower's starting aim, degrees from down the lane, anticlockwise")                                          \
  X(float, timeMove, "timeMove", 0, Props::For(kTower01, Script::NumberIn(0, 100)), "EnemyTower_01")                \
  X(float, amplitude, "amplitude", 0, Props::For(kTower01, Script::NumberIn(-20, 20)), "its sway")                          \
  X(ff::Vector3, position, "position", (ff::Vector3{}), Props::PropPointRule{}, "x, y; the prop's centre")           \
  X(float, size, "size", 0, Script::NumberIn(1, 20), "the model's longest side, world units")                       \
  X(MoverSettings, mover, "EnemyRandomMover", {}, Props::MoverRule{}, "the prop bobs when it is there")

struct PropSettings {
  FF_CONTENT_KEYED_SECTION(FF_PROP_FIELDS)
};

struct PropsContent {
  ShotSettings bullet, bulletBig, rocket, torpedo, torpedoBig;
  FlashSettings flash;
  std::vector<PropSettings> props;
};

// How many copies each pool of a prop holds: every projectile kind it fires, and the flashes of
// all its flashing launchers (PropPool: CopiesFor), for physics steps of fixedStep.
struct PoolPlan {
  int bullet = 0, bulletBig = 0, rocket = 0, torpedo = 0, torpedoBig = 0, flash = 0;
};
PoolPlan PlanPools(const PropsContent& content, const PropSettings& prop, float fixedStep);

bool LoadPropsContent(const std::string& dir, PropsContent* out, std::string* error);
bool CheckPropsContent(const std::string& dir, std::string* error);

// The content the rush game's clone builds its props from; none installed, no props.
inline void InstallPropsContent(std::shared_ptr<const PropsContent> content) {
  Script::ContentSlot<PropsContent>::Install(std::move(content));
}
inline const PropsContent* InstalledPropsContent() { return Script::ContentSlot<PropsContent>::Get(); }
// Loads ff::App::ContentDir() and installs it; on failure logs the line and returns false.
bool LoadAndInstallPropsContent();

}  // namespace Props
