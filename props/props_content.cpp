/*
 * Turns props.json into a PropsContent and works out how many pool copies each prop needs. Read
 * takes the shots and the flash first, then the props, because Prop passes their lifetimes to
 * PlanPools to check the pool limit. The first failure ends the load with its message, and
 * LoadPropsContent hands over a result only when the whole file has passed. PlanPools is also open
 * to callers outside the loader, with a physics step of their choice.
 */
#include "props/props_content.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/content_reader.h"
#include "platform/app.h"
#include "platform/log.h"
#include "props/prop_pool.h"

namespace Props {

namespace {

using nlohmann::json;
// The file's reader; an entry's fields follow its kind, read first.
class Reader : public Script::ContentFileReader {
 public:
  using ContentFileReader::ContentFileReader;
  // KindsRule::Applies shifts its mask by this value: Ship03 is 2, so 0b0110 gives 1 and the field
  // applies, while Ship01 is 0 and gets 0, which makes the same field unknown.
  PropKind kind() const { return kind_; }
  void SetKind(PropKind kind) { kind_ = kind; }

 private:
  // Holds only until Prop sets the entry's own kind; it carries over from one entry to the next,
  // so each entry must set it before its section is read.
  PropKind kind_ = PropKind::Ship01;
};

constexpr const char* kFile = "props.json";

bool Shot(Reader& r, const json& shots, const char* name, ShotSettings* s) {
  const json* v = r.Required(shots, "shots", name);
  return v && r.ReadSection(*v, Reader::Join("shots", name), s);
}

// Needs the shots and flash of c already filled in. Range checks on single fields come from the
// section's rules; the checks here combine several fields.
bool Prop(Reader& r, const PropsContent& c, const json& p, const std::string& at, PropSettings* s) {
  if (!p.is_object()) return r.Fail(at, "expected an object");
  const json* kind = r.Required(p, at, "kind");
  // Read by hand ahead of the section, since which other fields are allowed depends on it.
  if (!kind || !PropKindRule{}.Read(r, *kind, Reader::Join(at, "kind"), &s->kind)) return false;
  r.SetKind(s->kind);
  if (!Reader::ReadSection(r, p, at, s)) return false;

  // Wholly in a side strip, bob included.
  const float reach = s->size * 0.5f + (s->mover.on ? s->mover.amplitude : 0.f);
  // The absolute value lets one pair of bounds serve both sides of the lane. With size 8 and a bob
  // of 1 the reach is 5, so x -57 spans 52 to 62 and just fits; size 10 makes it 6, and 51 is
  // refused. A reach above 5.25 fits nowhere.
  const float ax = std::fabs(s->position.x);
  if (ax - reach < kSideInnerX || ax + reach > kSideOuterX)
    return r.Fail(Reader::Join(at, "position"),
                  "x " + Reader::Format(s->position.x) + " with a reach of " + Reader::Format(reach) +
                      " leaves the side strip (" + Reader::Format(kSideInnerX) + " to " + Reader::Format(kSideOuterX) +
                      " from the centre line): the prop and its shots must stay clear of the rows and the ship");
  if (s->position.y - reach < kSideLowY || s->position.y + reach > kSideHighY)
    return r.Fail(Reader::Join(at, "position"),
                  "y " + Reader::Format(s->position.y) + " with a reach of " + Reader::Format(reach) + " leaves " +
                      Reader::Format(kSideLowY) + ".." + Reader::Format(kSideHighY) +
                      ": it would sit under the HUD's top band or the hint at the bottom");

  const PoolPlan plan = PlanPools(c, *s, kPoolStep);
  const std::pair<const char*, int> pools[] = {{"Bullet", plan.bullet},   {"BulletBig", plan.bulletBig},
                                               {"Rocket", plan.rocket},   {"Torpedo", plan.torpedo},
                                               {"TorpedoBig", plan.torpedoBig}, {"EF_Enemy_Gun_Light_01", plan.flash}};
  // Each pool is held to the limit separately, not their sum. Exactly 256 copies pass, and kinds
  // the prop does not fire stay at 0.
  for (const auto& [name, n] : pools)
    if (n > kMaxPoolCopies)
      return r.Fail(at, std::string(name) + " would need " + std::to_string(n) + " copies alive at once (at most " +
                            std::to_string(kMaxPoolCopies) + "): a cadence this short against its lifetime");
  return true;
}

bool Read(const std::string& dir, PropsContent* c, std::string* error) {
  Reader r((std::filesystem::path(dir) / kFile).string(), error);
  json d;
  if (!r.Parse(&d) || !r.Object(d, "", {"shots", "props"}) || !r.HasAll(d, "", {"shots", "props"})) return false;
  const json& shots = d["shots"];
  if (!r.Object(shots, "shots", {"Bullet", "BulletBig", "Rocket", "Torpedo", "TorpedoBig", "EF_Enemy_Gun_Light_01"}) ||
      !Shot(r, shots, "Bullet", &c->bullet) || !Shot(r, shots, "BulletBig", &c->bulletBig) ||
      !Shot(r, shots, "Rocket", &c->rocket) || !Shot(r, shots, "Torpedo", &c->torpedo) ||
      !Shot(r, shots, "TorpedoBig", &c->torpedoBig))
    return false;
  const json* flash = r.Required(shots, "shots", "EF_Enemy_Gun_Light_01");
  if (!flash || !r.ReadSection(*flash, "shots.EF_Enemy_Gun_Light_01", &c->flash)) return false;
  const json* list = r.Array(d, "", "props", 0);
  if (!list) return false;
  if (list->size() > 16) return r.Fail("props", std::to_string(list->size()) + " props: at most 16 (scenery, not a crowd)");
  for (size_t i = 0; i < list->size(); ++i) {
    // Fresh for each entry, so fields its kind does not take keep their defaults instead of the
    // previous prop's values.
    PropSettings s;
    if (!Prop(r, *c, (*list)[i], Reader::Index("props", i), &s)) return false;
    c->props.push_back(s);
  }
  return true;
}

}  // namespace

// PropKindRule matches the file's text against these names, so changing one changes what
// props.json must say.
const char* KindName(PropKind kind) {
  switch (kind) {
    case PropKind::Ship01: return "EnemyShip_01";
    case PropKind::Ship02: return "EnemyShip_02";
    case PropKind::Ship03: return "EnemyShip_03";
    case PropKind::Tower01: return "EnemyTower_01";
  }
  return "?";
}

PoolPlan PlanPools(const PropsContent& c, const PropSettings& p, float step) {
  PoolPlan n;
  const float flash = c.flash.lifetime;
  switch (p.kind) {
    case PropKind::Ship01:
      n.bullet = CopiesFor(p.fireRate, c.bullet.lifetime, 2, step);
      n.flash = CopiesFor(p.fireRate, flash, 2, step);
      break;
    case PropKind::Ship02:
      n.bullet = CopiesFor(p.fireRate, c.bullet.lifetime, 1, step);
      n.rocket = CopiesFor(p.fireRateRocket, c.rocket.lifetime, 1, step);
      n.torpedo = CopiesFor(p.fireRateTorpedo, c.torpedo.lifetime, 1, step);
      // Follows fireRate alone: this ship's rockets and torpedoes add no flashes.
      n.flash = CopiesFor(p.fireRate, flash, 1, step);
      break;
    case PropKind::Ship03:
      // Bursts of fireCount - 1 volleys fireRate apart, fireCountTime between them.
      n.bullet = CopiesForBursts(p.fireRate, p.fireCount - 1, p.fireCountTime, c.bullet.lifetime, 2, step);
      n.bulletBig = CopiesFor(p.fireRateBigBullets, c.bulletBig.lifetime, 2, step);
      n.rocket = CopiesFor(p.fireRateRocket, c.rocket.lifetime, 2, step);
      n.torpedo = CopiesFor(p.fireRateTorpedo, c.torpedo.lifetime, 2, step);
      n.torpedoBig = CopiesFor(p.fireRateTorpedoBig, c.torpedoBig.lifetime, 2, step);
      // Bullets, big bullets and rockets share one flash pool, so their needs add up: 10, 4 and 6
      // would make 20. Torpedoes of either size add none.
      n.flash = CopiesForBursts(p.fireRate, p.fireCount - 1, p.fireCountTime, flash, 2, step) +
                CopiesFor(p.fireRateBigBullets, flash, 2, step) + CopiesFor(p.fireRateRocket, flash, 2, step);
      break;
    case PropKind::Tower01:
      break;
  }
  return n;
}

// A null error is replaced by a local string, so the readers can write their message regardless. A
// null out only validates, and on failure out keeps what it had.
bool LoadPropsContent(const std::string& dir, PropsContent* out, std::string* error) {
  std::string local;
  std::string* err = error ? error : &local;
  err->clear();
  PropsContent c;
  if (!Read(dir, &c, err)) return false;
  if (out) *out = std::move(c);
  return true;
}

bool CheckPropsContent(const std::string& dir, std::string* error) { return LoadPropsContent(dir, nullptr, error); }

bool LoadAndInstallPropsContent() { return Script::LoadAndInstall<PropsContent>(LoadPropsContent, InstallPropsContent); }

}  // namespace Props
