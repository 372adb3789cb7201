// The ship's editor values: the shipped file passes with the rest of the rush content and fits
// the lane and a phone's screen; every broken copy is refused naming the file and the field;
// the ship built from them carries them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/art/ship_art.h"
#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

using nlohmann::json;

// Exercises the loaders for the ship's settings and the objects built from them. The shipped
// folder is read as it stands and its values compared with the lane's own measures. The broken
// cases each start from a fresh copy of the rush files, change or remove one of them, and look
// only at the error text that comes back. The last two tests follow values onward, first from JSON
// into ShipSettings, then from ShipSettings into a built ship. The shipped folder is only read
// from; every write goes to a temporary folder.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";
// Copied as a set for each broken case, so the changed ship file is the one difference from
// content that loads, and the error has to come from it.
const char* const kRushFiles[] = {"rush_spawn.json", "block_queue.json", "rush_course.json", "rush_ship.json"};
// Screen pixels in a world unit with the lane's camera (its width and stones across 1080 px).
constexpr float kPixelsPerUnit = 1920.f / 220.f;

// The ship file is read alone first, with null for the settings to show that checking needs no
// place to store them. The full load is an ASSERT because the measurements after it read what it
// filled in.
TEST(ShippedShipContent, PassesWithTheRestOfTheRushContent) {
  std::string error;
  EXPECT_TRUE(ReadShipContent(kShipped, nullptr, &error)) << error;
  RushContent c;
  ASSERT_TRUE(LoadRushContent(kShipped, &c, &error)) << error;
  const ShipSettings& s = c.ship;
  EXPECT_GT(s.dmgSpeed, 0.f);
  // The start is inside the play area and below every row's entry.
  EXPECT_GE(s.position.x, kShipMinX);
  EXPECT_LE(s.position.x, kShipMaxX);
  EXPECT_GE(s.position.y, kShipMinY);
  // Compares edges, not centres: the trigger's top is its centre plus half its height, a new row's
  // bottom is the spawner's height less half a cell. The strict comparison keeps a row from
  // touching a resting ship as it enters.
  EXPECT_LT(s.position.y + s.triggerSize.y / 2, c.spawner.position.y - c.cell.size / 2);
  // A ship in the middle of a column touches that column's box alone.
  const float column = c.spawner.columnX[1] - c.spawner.columnX[0];
  // The next column's box begins one column step away, less half a cell. With columns 20 apart and
  // cells 18 wide, for instance, that is 11 units, so half the trigger's width would have to stay
  // under 11.
  EXPECT_LT(s.triggerSize.x / 2, column - c.cell.size / 2);
  // The bubble surrounds the model; the shield number reads as body text.
  EXPECT_GE(s.shieldRadius, s.modelSize / 2);
  // At 1920 / 220, about 8.73 pixels to a unit, 42 pixels need a tip size of at least 4.82 units
  // or so.
  EXPECT_GE(s.shieldTipSize * kPixelsPerUnit, 42.f);
  // Below the bubble, where rows have passed: above it the number would sit on the box being
  // pressed, whose own number the player is reading.
  EXPECT_LT(s.shieldTipOffset.y + s.shieldTipSize / 2, -s.shieldRadius);
}

// One way to spoil the ship file. The edit works on the parsed document, so a case can give a
// field a wrong type or value but the file stays well-formed JSON.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> edit;  // null: the file is removed
  const char* expected;             // "rush_ship.json: <field>: ..." as the error must name it
};
// GoogleTest finds this by the argument's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenShipContent : public ::testing::TestWithParam<BrokenCase> {};

// Goes through CheckRushContent, the check of the whole folder, so the ship file's error must also
// survive being reported from there.
TEST_P(BrokenShipContent, IsRefusedNamingTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  for (const char* f : kRushFiles) std::filesystem::copy_file(kShipped + "/" + f, dir.File(f));
  if (c.edit) {
    std::ifstream in(dir.File("rush_ship.json"));
    json doc = json::parse(in);
    // Closed before the same path is opened again for writing.
    in.close();
    c.edit(doc);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the check reads it.
    std::ofstream(dir.File("rush_ship.json")) << doc.dump(2);
  } else {
    std::filesystem::remove(dir.File("rush_ship.json"));
  }
  std::string error;
  EXPECT_FALSE(CheckRushContent(dir.path().string(), &error));
  // File() puts the folder in front of the whole expected text, so the search is for the full path
  // followed directly by the field and the complaint, as in "<folder>/rush_ship.json:
  // controller.dmgSpeed: missing".
  EXPECT_NE(error.find(dir.File(c.expected)), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. An expected text is matched as a part of the error: one ending in "is outside"
// leaves the limits free to change, while "21 is outside 0..20" pins them. The misspelt dmgSpeeed
// is added beside the correct field, so the unknown key alone is at fault.
INSTANTIATE_TEST_SUITE_P(
    Fields, BrokenShipContent,
    ::testing::Values(
        BrokenCase{"missing_file", nullptr, "rush_ship.json: cannot be read"},
        BrokenCase{"unknown_section", [](json& d) { d["ship"] = json::object(); }, "rush_ship.json: ship: unknown field"},
        BrokenCase{"unknown_field", [](json& d) { d["controller"]["dmgSpeeed"] = 3; },
                   "rush_ship.json: controller.dmgSpeeed: unknown field"},
        BrokenCase{"missing_field", [](json& d) { d["controller"].erase("dmgSpeed"); },
                   "rush_ship.json: controller.dmgSpeed: missing"},
        BrokenCase{"dmgSpeed_zero", [](json& d) { d["controller"]["dmgSpeed"] = 0; },
                   "rush_ship.json: controller.dmgSpeed: 0 is outside"},
        BrokenCase{"wrong_type", [](json& d) { d["controller"]["modelSize"] = "big"; },
                   "rush_ship.json: controller.modelSize: expected a number, got a text"},
        BrokenCase{"start_outside_the_play_area", [](json& d) { d["controller"]["position"] = {0, 180}; },
                   "rush_ship.json: controller.position: (0, 180) is outside the play area"},
        BrokenCase{"position_not_a_pair", [](json& d) { d["controller"]["position"] = {0, 20, 5}; },
                   "rush_ship.json: controller.position: expected [x, y], got 3 numbers"},
        BrokenCase{"trigger_of_no_size", [](json& d) { d["controller"]["triggerSize"] = {0, 10}; },
                   "rush_ship.json: controller.triggerSize[0]: 0 is outside"},
        BrokenCase{"bad_colour", [](json& d) { d["controller"]["shieldColour"] = "cyan"; },
                   "rush_ship.json: controller.shieldColour: expected a colour"},
        BrokenCase{"glow_out_of_range", [](json& d) { d["controller"]["fresnelPower"] = 9; },
                   "rush_ship.json: controller.fresnelPower: 9 is outside"},
        BrokenCase{"basic_ship_without_shield", [](json& d) { d["stats"]["basicShip"]["shield"] = 0; },
                   "rush_ship.json: stats.basicShip.shield: 0 is outside"},
        BrokenCase{"basic_ship_nameless", [](json& d) { d["stats"]["basicShip"]["name"] = ""; },
                   "rush_ship.json: stats.basicShip.name: must not be empty"},
        BrokenCase{"basic_ship_of_no_level", [](json& d) { d["stats"]["basicShip"]["shipLv"] = 0; },
                   "rush_ship.json: stats.basicShip.shipLv: 0 is outside 1..1000"},
        BrokenCase{"basic_ship_named_as_the_code", [](json& d) { d["stats"]["basicShip"]["basicName"] = "x"; },
                   "rush_ship.json: stats.basicShip.basicName: unknown field"},
        BrokenCase{"basic_ship_defence_missing", [](json& d) { d["stats"]["basicShip"].erase("defence"); },
                   "rush_ship.json: stats.basicShip.defence: missing"},
        BrokenCase{"stats_unknown", [](json& d) { d["stats"]["bestShip"] = json::object(); },
                   "rush_ship.json: stats.bestShip: unknown field"},
        BrokenCase{"controller_a_list", [](json& d) { d["controller"] = json::array(); },
                   "rush_ship.json: controller: expected an object, got a list"},
        BrokenCase{"tip_offset_a_text", [](json& d) { d["controller"]["shieldTipOffset"] = "below"; },
                   "rush_ship.json: controller.shieldTipOffset: expected [x, y], got a text"},
        BrokenCase{"shake_too_wide", [](json& d) { d["cameraShake"]["amplitude"] = 21; },
                   "rush_ship.json: cameraShake.amplitude: 21 is outside 0..20"},
        BrokenCase{"shake_frequency_missing", [](json& d) { d["cameraShake"].erase("frequency"); },
                   "rush_ship.json: cameraShake.frequency: missing"},
        BrokenCase{"shake_of_no_time", [](json& d) { d["cameraShake"]["duration"] = 0; },
                   "rush_ship.json: cameraShake.duration: 0 is outside"},
        BrokenCase{"not_an_object", [](json& d) { d = json::array(); }, "rush_ship.json: (top level): expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every field of the file lands in its member, under the member's own name: values unlike the
// defaults, so a field read into the wrong member or not at all shows.
TEST(ShipContent, EveryFieldReachesItsMember) {
  // This folder gets the ship file and nothing else, which shows that ReadShipContent does not
  // need the other rush files.
  ff::test::TempDir dir;
  std::ifstream in(kShipped + "/rush_ship.json");
  json doc = json::parse(in);
  // The JSON library turns a braced list into an object when each element is a pair starting with
  // a string, and into an array otherwise. So {"position", {5, 21}} is a field whose value is the
  // array [5, 21].
  doc["stats"]["basicShip"] = {{"name", "Kestrel"}, {"shipLv", 4}, {"shield", 31}, {"force", 11}, {"defence", 3}};
  doc["controller"] = {{"dmgSpeed", 12},         {"position", {5, 21}},   {"triggerSize", {9, 13}},
                       {"modelSize", 15},        {"shieldRadius", 11},    {"shieldColour", "#102030"},
                       {"fresnelPower", 1.5},    {"shieldTipOffset", {1, -18}}, {"shieldTipSize", 7}};
  doc["cameraShake"] = {{"duration", 0.25}, {"amplitude", 0.75}, {"frequency", 31}};
  std::ofstream(dir.File("rush_ship.json")) << doc.dump();
  ShipSettings s;
  std::string error;
  ASSERT_TRUE(ReadShipContent(dir.path().string(), &s, &error)) << error;
  EXPECT_EQ(s.basicName, "Kestrel");
  EXPECT_EQ(s.basicShipLv, 4);
  EXPECT_EQ(s.basicShield, 31);
  EXPECT_EQ(s.basicForce, 11);
  EXPECT_EQ(s.basicDefence, 3);
  EXPECT_EQ(s.dmgSpeed, 12.f);
  // The file gives two numbers; the third coordinate must come out as 0.
  EXPECT_EQ(s.position, (ff::Vector3{5, 21, 0}));
  EXPECT_EQ(s.triggerSize, (ff::Vector2{9, 13}));
  EXPECT_EQ(s.modelSize, 15.f);
  EXPECT_EQ(s.shieldRadius, 11.f);
  EXPECT_EQ(s.shieldColour, ff::Color::Rgb(0x102030));
  EXPECT_EQ(s.fresnelPower, 1.5f);
  EXPECT_EQ(s.shieldTipOffset, (ff::Vector3{1, -18, 0}));
  EXPECT_EQ(s.shieldTipSize, 7.f);
  // 0.25 and 0.75, like 1.5 above, are exact in binary, so plain equality holds after the trip
  // through text and float.
  EXPECT_EQ(s.shakeDuration, 0.25f);
  EXPECT_EQ(s.shakeAmplitude, 0.75f);
  EXPECT_EQ(s.shakeFrequency, 31.f);
}

class ShipFromContent : public ShipTest {};

TEST_F(ShipFromContent, TheBuiltShipCarriesTheEditorValues) {
  std::string error;
  ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
  // Must come before BuildShip, which builds from settings_; otherwise the ship would carry the
  // fixture's round test values.
  settings_ = content_.ship;
  MakeGameManager(5);
  // Creates the rush game that BuildShip uses as the ship's parent, with no rows coming that could
  // touch the ship.
  EmptyLane();
  world_->BeginBatch();
  ff::GameObject* cam = world_->CreateObject("Camera");
  world_->EndBatch();
  ff::FeedbackPlayer* shake = AddCameraShake(cam, settings_);
  BuildShip();
  EXPECT_EQ(ship_->gameObject()->name, "PlayerShip");
  // BuildShip has already run one frame, but of zero length, so the ship should still be exactly
  // at its start.
  EXPECT_EQ(ShipAt(), settings_.position);
  EXPECT_FLOAT_EQ(ship_->dmgSpeed, settings_.dmgSpeed);
  auto* trigger = ship_->gameObject()->GetComponent<ff::BoxCollider>();
  ASSERT_TRUE(trigger);
  EXPECT_TRUE(trigger->isTrigger);
  EXPECT_EQ(trigger->size, settings_.triggerSize);
  auto* body = ship_->gameObject()->GetComponent<ff::Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->bodyType, ff::BodyType::Dynamic) << "a kinematic body meets no static trigger";
  // The resting value is compared because the glow rises above it while the ship presses a box.
  EXPECT_FLOAT_EQ(ship_->RestingFresnelPower(), settings_.fresnelPower);
  EXPECT_EQ(ship_->ShieldMaterial()->color, settings_.shieldColour);
  EXPECT_EQ(ship_->ShieldMaterial()->shader, ff::Material::Shader::Fresnel);
  EXPECT_FLOAT_EQ(ship_->shieldTip->fontSize, settings_.shieldTipSize);
  // The number shown comes from the player's own ship data, not from the basic ship's shield,
  // which is checked separately below.
  EXPECT_EQ(ship_->shieldTip->text, std::to_string(gm_->PlayerData()->shield));
  EXPECT_EQ(stats_->basicShip->shield, settings_.basicShield);
  EXPECT_EQ(stats_->basicShip->name, settings_.basicName);
  EXPECT_FLOAT_EQ(shake->duration, settings_.shakeDuration);
  EXPECT_FLOAT_EQ(shake->amplitude, settings_.shakeAmplitude);
  EXPECT_FLOAT_EQ(shake->frequency, settings_.shakeFrequency);
  // The model: nose up the lane, longest side as authored, an exhaust at each of its engines.
  ff::GameObject* model = ship_->ShipModel();
  ASSERT_TRUE(model);
  // The model's own forward axis is z. The rotation must carry it to the lane's y, and the second
  // check is needed because a nose pointing up still leaves the model free to roll about it.
  const ff::Vector3 nose = model->transform.Rotation() * ff::Vector3{0, 0, 1};
  EXPECT_NEAR(nose.y, 1.f, 1e-5f);
  const ff::Vector3 top = model->transform.Rotation() * ff::Vector3{0, 1, 0};
  EXPECT_NEAR(top.z, -1.f, 1e-5f) << "its top faces the camera";
  ff::GameObject* points = model->Find("BoostPoint");
  ASSERT_TRUE(points);
  // Uses the same 5 that was given to MakeGameManager. The count is compared because the loop
  // below would pass just as well with too few points.
  EXPECT_EQ(points->ChildCount(), Script::Merge::ShipArt::AuraOf(gm_->PlayerData()->look, 5).exhausts.size());
  for (ff::GameObject* point : points->children()) {
    EXPECT_TRUE(point->GetComponentInChildren<ff::MeshRenderer>()) << "a flame";
    EXPECT_TRUE(point->GetComponentInChildren<ff::ParticleEffect>()) << "exhaust particles";
  }
}

}  // namespace
}  // namespace fftest
