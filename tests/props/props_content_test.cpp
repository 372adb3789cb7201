// content/props.json: the shipped file passes and puts every prop in a side strip; every
// broken copy is refused with one line naming the file and the field.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "props/props_content.h"
#include "tests/support/temp_dir.h"

namespace fftest {
namespace {

using nlohmann::json;

// The source directory is a string literal, so it is wrapped in std::string to make the + join
// text. The content directory is kept without the file name because the loader takes the directory
// and finds props.json in it.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

// Parses the file again at each call, so a case can edit its copy freely and the next case starts
// from the unedited content. A file that can't be read makes json::parse throw, which fails the
// calling test instead of handing it an empty document.
json Shipped() {
  std::ifstream in(kShipped + "/props.json");
  return json::parse(in);
}

// Loads through the real loader, then measures the result again with its own arithmetic, so a
// loader that accepted a badly placed prop would still be caught here.
TEST(ShippedProps, PassTheCheckAndStandAtTheSides) {
  Props::PropsContent c;
  std::string error;
  ASSERT_TRUE(Props::LoadPropsContent(kShipped, &c, &error)) << error;
  // The broken cases below edit props[0] to props[3] by index, so they depend on this count and on
  // the order of the entries as well.
  ASSERT_EQ(c.props.size(), 4u);
  int left = 0, right = 0, towers = 0;
  for (const auto& p : c.props) {
    (p.position.x < 0 ? left : right) += 1;
    // The comparison adds 1 for a tower and 0 for any other kind.
    towers += p.kind == Props::PropKind::Tower01;
    // How far the prop can get from its centre: half its size, plus the bobbing when its mover is
    // on. The "bobbing into the lane" case shows the same sum: an amplitude of 4 gives a reach of
    // 8.5, so half the size is 4.5.
    const float reach = p.size / 2 + (p.mover.on ? p.mover.amplitude : 0);
    // Taking the absolute x lets one pair of bounds serve both strips. The reach is subtracted for
    // the edge facing the lane and added for the edge facing the screen's side; touching a bound
    // is still allowed.
    EXPECT_GE(std::fabs(p.position.x) - reach, Props::kSideInnerX);
    EXPECT_LE(std::fabs(p.position.x) + reach, Props::kSideOuterX);
    // Big enough to read at phone size: at about 8.7 px a unit, at least 60 px long.
    EXPECT_GE(p.size * 8.7f, 60.f) << Props::KindName(p.kind);
  }
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 2);
  EXPECT_EQ(towers, 1);
  // The shots leave the screen before they end (the lowest prop's fly 100 units and more).
  for (const Props::ShotSettings* s : {&c.bullet, &c.bulletBig, &c.rocket, &c.torpedo, &c.torpedoBig})
    EXPECT_GE(s->speed * s->lifetime, 100.f);
}

// One row of the table: how to spoil the good file, and the complaint that must follow. The edit
// works on parsed JSON, so the spoiled file stays well-formed and only its content is wrong.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> edit;  // null: the file is removed
  const char* expected;             // the start of the one line the loader gives
};

// GoogleTest finds this by argument lookup and prints the case's name with a failure. Without it
// the report would show the struct's raw bytes, and the cases themselves are only numbered.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenProps : public ::testing::TestWithParam<BrokenCase> {};

// Writes one spoiled copy into a directory of its own, then checks both the refusal and the start
// of the message.
TEST_P(BrokenProps, AreRefusedNamingTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  // An empty std::function counts as false, so the "missing file" case writes nothing and the
  // checker meets an empty directory.
  if (c.edit) {
    json d = Shipped();
    c.edit(d);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream still open at the check could leave the file partly written.
    std::ofstream(dir.File("props.json")) << d.dump(2);
  }
  std::string error;
  EXPECT_FALSE(Props::CheckPropsContent(dir.path().string(), &error));
  // The message must open with the full path of the file, then the field, so the wanted text is
  // built from the same directory the checker was given.
  const std::string want = dir.File("props.json") + ": " + c.expected;
  // Only the start is compared, so a case can stop before details such as a range's limits. substr
  // from 0 accepts a message shorter than the wanted text, even an empty one, and the comparison
  // then simply fails.
  EXPECT_EQ(error.substr(0, want.size()), want) << error;
}

// The edits rely on the shipped order: entry 0 is a ship with a mover, entry 2 has a fireCount and
// entry 3 is the tower. Assigning to an absent key adds it, so a misspelt field sits beside the
// correct one and is reported as unknown, not as missing. An amplitude of 4 is within 0..5 and
// fails only on the strip, while 6 already fails on its range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenProps,
    ::testing::Values(
        BrokenCase{"missing file", nullptr, "cannot be read"},
        BrokenCase{"unknown top field", [](json& d) { d["extra"] = 1; }, "extra: unknown field"},
        BrokenCase{"no shots", [](json& d) { d.erase("shots"); }, "shots: missing"},
        BrokenCase{"a shot missing", [](json& d) { d["shots"].erase("Rocket"); }, "shots.Rocket: missing"},
        BrokenCase{"a lifetime of 0", [](json& d) { d["shots"]["Bullet"]["lifetime"] = 0; }, "shots.Bullet.lifetime: 0 is outside"},
        BrokenCase{"a speed as text", [](json& d) { d["shots"]["Torpedo"]["speed"] = "fast"; },
                   "shots.Torpedo.speed: expected a number"},
        BrokenCase{"a bad colour", [](json& d) { d["shots"]["EF_Enemy_Gun_Light_01"]["colour"] = json::array({1, 1}); },
                   "shots.EF_Enemy_Gun_Light_01.colour: expected a list of four numbers"},
        BrokenCase{"a shot field misspelt", [](json& d) { d["shots"]["BulletBig"]["widht"] = 1; },
                   "shots.BulletBig.widht: unknown field"},
        BrokenCase{"a flash without its size", [](json& d) { d["shots"]["EF_Enemy_Gun_Light_01"].erase("size"); },
                   "shots.EF_Enemy_Gun_Light_01.size: missing"},
        BrokenCase{"a streak too long", [](json& d) { d["shots"]["TorpedoBig"]["length"] = 25; },
                   "shots.TorpedoBig.length: 25 is outside 0.05..20"},
        BrokenCase{"an unknown kind", [](json& d) { d["props"][0]["kind"] = "EnemyShip_04"; },
                   "props[0].kind: \"EnemyShip_04\" is not one of"},
        BrokenCase{"a field of another kind", [](json& d) { d["props"][0]["fireRateRocket"] = 1; },
                   "props[0].fireRateRocket: unknown field"},
        BrokenCase{"a cadence missing", [](json& d) { d["props"][2].erase("fireCountTime"); },
                   "props[2].fireCountTime: missing"},
        BrokenCase{"a fractional fireCount", [](json& d) { d["props"][2]["fireCount"] = 2.5; },
                   "props[2].fireCount: expected an integer"},
        BrokenCase{"in the lane", [](json& d) { d["props"][1]["position"] = json::array({40, 110}); },
                   "props[1].position: x 40 with a reach of 4.9 leaves the side strip"},
        BrokenCase{"bobbing into the lane", [](json& d) { d["props"][0]["EnemyRandomMover"]["amplitude"] = 4; },
                   "props[0].position: x -56.75 with a reach of 8.5 leaves the side strip"},
        BrokenCase{"off the screen", [](json& d) { d["props"][3]["position"] = json::array({-60, 30}); },
                   "props[3].position: x -60 with a reach of 4 leaves the side strip"},
        BrokenCase{"under the HUD", [](json& d) { d["props"][0]["position"] = json::array({-56.5, 160}); },
                   "props[0].position: y 160 with a reach of 4.9 leaves"},
        BrokenCase{"a mover missing a field", [](json& d) { d["props"][0]["EnemyRandomMover"].erase("timeMove"); },
                   "props[0].EnemyRandomMover.timeMove: missing"},
        BrokenCase{"a mover field misspelt", [](json& d) { d["props"][0]["EnemyRandomMover"]["timemove"] = 1; },
                   "props[0].EnemyRandomMover.timemove: unknown field"},
        BrokenCase{"a mover bobbing too far", [](json& d) { d["props"][0]["EnemyRandomMover"]["amplitude"] = 6; },
                   "props[0].EnemyRandomMover.amplitude: 6 is outside 0..5"},
        BrokenCase{"a mover of a negative time", [](json& d) { d["props"][0]["EnemyRandomMover"]["timeMove"] = -1; },
                   "props[0].EnemyRandomMover.timeMove: -1 is outside 0..100"},
        BrokenCase{"a mover that is not an object", [](json& d) { d["props"][0]["EnemyRandomMover"] = 1; },
                   "props[0].EnemyRandomMover: expected an object"},
        BrokenCase{"a tower given a ship's cadence", [](json& d) { d["props"][3]["fireRate"] = 1; },
                   "props[3].fireRate: unknown field"},
        BrokenCase{"a ship given the tower's aim", [](json& d) { d["props"][0]["facing"] = 0; },
                   "props[0].facing: unknown field"},
        BrokenCase{"a tower without its aim", [](json& d) { d["props"][3].erase("facing"); },
                   "props[3].facing: missing"},
        BrokenCase{"a tower aiming past a turn", [](json& d) { d["props"][3]["facing"] = 400; },
                   "props[3].facing: 400 is outside -360..360"},
        BrokenCase{"a kind as a number", [](json& d) { d["props"][0]["kind"] = 1; },
                   "props[0].kind: expected a text, got a number"},
        BrokenCase{"a position not a list", [](json& d) { d["props"][0]["position"] = 3; },
                   "props[0].position: expected a list, got a number"},
        BrokenCase{"a position of one number", [](json& d) { d["props"][0]["position"] = json::array({3}); },
                   "props[0].position: needs at least 2 entries"},
        BrokenCase{"a position of three numbers", [](json& d) { d["props"][0]["position"] = json::array({1, 2, 3}); },
                   "props[0].position: expected [x, y], got 3 numbers"},
        BrokenCase{"a position far off", [](json& d) { d["props"][0]["position"][1] = 20000; },
                   "props[0].position[1]: 20000 is outside -10000..10000"},
        BrokenCase{"an entry not an object", [](json& d) { d["props"][1] = 5; }, "props[1]: expected an object"},
        BrokenCase{"a prop too small", [](json& d) { d["props"][0]["size"] = 0.5; }, "props[0].size: 0.5 is outside 1..20"},
        BrokenCase{"shots outliving their pool", [](json& d) {
                     // This case needs two edits, because the limit joins a prop's cadence with
                     // the lifetime of the shot it fires. The message names the prop and not a
                     // field, since neither value is refused by itself.
                     d["props"][1]["fireRateRocket"] = 0;
                     // The lifetime belongs to the shot settings and not to the prop, so
                     // lengthening a shot can make a prop's entry fail although that entry did not
                     // change.
                     d["shots"]["Rocket"]["lifetime"] = 10;
                   },
                   "props[1]: Rocket would need 503 copies alive at once (at most 256)"},
        BrokenCase{"props not a list", [](json& d) { d["props"] = 3; }, "props: expected a list"}));

}  // namespace
}  // namespace fftest
