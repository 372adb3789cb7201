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

struct PropSettings {
  PropKind kind = PropKind::Ship01;
  ff::Vector3 position{};  // x, y; the prop's centre
  float size = 0;          // the model's longest side, world units
  float facing = 0;        // the tower's starting aim, degrees from down the lane, anticlockwise
  // EnemyShip_01/02/03
  float fireRate = 0, fireRateRocket = 0, fireRateTorpedo = 0;
  int32_t fireCount = 0;
  float fireCountTime = 0, fireRateBigBullets = 0, fireRateTorpedoBig = 0;
  // EnemyTower_01
  float timeMove = 0, amplitude = 0;
  MoverSettings mover;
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

// The prop's code name as props.json spells it ("EnemyShip_01"...).
const char* KindName(PropKind kind);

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
