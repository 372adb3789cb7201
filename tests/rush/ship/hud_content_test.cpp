// rush_hud.json: the shipped file passes and is what the screen is built with; a wrong file is
// refused with one line naming the file and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/rush/ship/hud_fixture.h"

namespace fftest {
namespace {

using nlohmann::json;

// Runs the loader of rush_hud.json on the shipped file, on spoiled copies of it and on a missing
// or broken one, then builds a screen from installed values. The shipped file is compared with a
// default RushHudContent, so the two sets of values cannot drift apart. Each refusal case edits
// the shipped JSON in memory, writes it to a temporary directory and checks the error line and the
// untouched output. The last test goes past the loader: it installs its own values and reads them
// back from the HUD and the stage popup.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

// Reads the file anew on each call, so one case's edit never reaches the next. A file that does
// not parse throws here.
json Shipped() {
  std::ifstream in(kShipped + "/rush_hud.json");
  return json::parse(in);
}

TEST(RushHudContent, TheShippedFilePassesAndMatchesTheBuiltInValues) {
  Rush::RushHudContent c;
  std::string error;
  ASSERT_TRUE(Rush::LoadRushHudContent(kShipped, &c, &error)) << error;
  EXPECT_TRUE(error.empty());
  // Tests that install nothing build the screen the game ships.
  const Rush::RushHudContent defaults;
  // A number changed only in the JSON or only in the struct's defaults fails here; change both
  // together.
  EXPECT_EQ(c.hud.bgSpeed, defaults.hud.bgSpeed);
  EXPECT_EQ(c.hud.keySpeed, defaults.hud.keySpeed);
  EXPECT_EQ(c.hud.effectSeconds, defaults.hud.effectSeconds);
  EXPECT_EQ(c.hud.effectRise, defaults.hud.effectRise);
  EXPECT_EQ(c.background.tiles, defaults.background.tiles);
  EXPECT_EQ(c.background.tileWidth, defaults.background.tileWidth);
  EXPECT_EQ(c.background.topTileY, defaults.background.topTileY);
  EXPECT_EQ(c.background.outY, defaults.background.outY);
  EXPECT_EQ(c.popups.stageTitle, defaults.popups.stageTitle);
  // The literal pins the title even if file and defaults change together. The trailing space is
  // part of it.
  EXPECT_EQ(c.popups.stageTitle, "Stage ");
  // The background is slower than the slowest rows, so it reads as far below the lane.
  Rush::RushContent course;
  ASSERT_TRUE(Rush::LoadRushContent(kShipped, &course, &error)) << error;
  // With rows at speed 60, for instance, the background must stay below 30.
  EXPECT_LT(c.hud.bgSpeed, course.spawn.speed * 0.5f);
}

TEST(RushHudContent, AWrongFileIsRefusedNamingTheField) {
  // Each edit spoils one thing in a file that otherwise passes, so the refusal can only come from
  // that edit.
  struct Case {
    const char* name;
    std::function<void(json&)> edit;
    // Searched for inside the error, so a row may give only a part of it. The "-130" is worked out
    // from the tiles: the top one at 270, two more 200 apart below it, 270 - 400 = -130; a marker
    // at -100 lies above that.
    const char* line;
  } cases[] = {
      {"missing field", [](json& d) { d["RushUI"].erase("bgSpeed"); }, "rush_hud.json: RushUI.bgSpeed: missing"},
      {"unknown field", [](json& d) { d["RushUI"]["speed"] = 3; }, "rush_hud.json: RushUI.speed: unknown field"},
      {"unknown part", [](json& d) { d["Extra"] = json::object(); }, "rush_hud.json: Extra: unknown field"},
      {"a text for a number", [](json& d) { d["RushUI"]["bgSpeed"] = "fast"; },
       "rush_hud.json: RushUI.bgSpeed: expected a number, got a text"},
      {"a backward scroll", [](json& d) { d["RushUI"]["bgSpeed"] = -1; }, "RushUI.bgSpeed: -1 is outside 0..1000"},
      {"keys that do not move", [](json& d) { d["RushUI"]["keySpeed"] = 0; }, "RushUI.keySpeed: 0 is outside 1..1000"},
      {"a clip of no time", [](json& d) { d["RushUI"]["effectSeconds"] = 0; }, "RushUI.effectSeconds: 0 is outside 0.1..5"},
      {"no tile", [](json& d) { d["RushBg"]["tiles"] = 0; }, "RushBg.tiles: 0 is outside 1..16"},
      {"half a tile", [](json& d) { d["RushBg"]["tiles"] = 2.5; }, "RushBg.tiles: expected an integer, got a fraction"},
      {"the lower marker above the lowest tile", [](json& d) { d["RushBg"]["outY"] = -100; },
       "RushBg.outY: -100 is not below the lowest tile (-130"},
      {"an empty title", [](json& d) { d["StageOver"]["title"] = ""; }, "StageOver.title: must not be empty"},
      {"a title too long for its line", [](json& d) { d["StageOver"]["title"] = std::string(40, 'x'); },
       "StageOver.title: 40 bytes"},
      {"a title one byte too long",
       [](json& d) { d["StageOver"]["title"] = std::string(25, 'x'); }, "StageOver.title: 25 bytes; at most 24 fit"},
      {"no title", [](json& d) { d["StageOver"].erase("title"); }, "rush_hud.json: StageOver.title: missing"},
      {"the title named as the code", [](json& d) { d["StageOver"]["stageTitle"] = "Stage "; },
       "rush_hud.json: StageOver.stageTitle: unknown field"},
      {"a number for a title", [](json& d) { d["StageOver"]["title"] = 3; },
       "rush_hud.json: StageOver.title: expected a text, got a number"},
      {"a part that is not an object", [](json& d) { d["RushBg"] = 3; }, "rush_hud.json: RushBg: expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ff::test::TempDir dir;
    json d = Shipped();
    c.edit(d);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(dir.File("rush_hud.json")) << d.dump(2);
    std::string error;
    Rush::RushHudContent out;
    // Set beforehand to catch a loader that fills the output while still checking: with a fault in
    // a later part, the file's own bgSpeed would have replaced the 77.
    out.hud.bgSpeed = 77;
    EXPECT_FALSE(Rush::LoadRushHudContent(dir.path().string(), &out, &error));
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(out.hud.bgSpeed, 77.f) << "a refused file changes nothing";
    // The check must refuse the same file, and must accept a null error pointer.
    EXPECT_FALSE(Rush::CheckRushHudContent(dir.path().string(), nullptr));
  }
}

TEST(RushHudContent, AFileThatIsNotThereOrNotJsonIsRefused) {
  ff::test::TempDir dir;
  std::string error;
  // No output is passed, only the error: a null content pointer must be accepted when the load is
  // refused.
  EXPECT_FALSE(Rush::LoadRushHudContent(dir.path().string(), nullptr, &error));
  EXPECT_NE(error.find("rush_hud.json: cannot be read"), std::string::npos) << error;
  // Cut off after the colon: the file can be read but not parsed, which must give a different
  // message from a file that is not there.
  std::ofstream(dir.File("rush_hud.json")) << "{\"RushUI\": ";
  EXPECT_FALSE(Rush::LoadRushHudContent(dir.path().string(), nullptr, &error));
  EXPECT_NE(error.find("rush_hud.json: not valid JSON"), std::string::npos) << error;
}

// The loader tests above need no world and are plain TESTs; this one builds the screen and so
// needs the HUD's fixture.
class InstalledHudContent : public HudTest {};

TEST_F(InstalledHudContent, TheInstalledValuesAreWhatTheScreenIsBuiltWith) {
  auto c = std::make_shared<Rush::RushHudContent>();
  c->hud.bgSpeed = 33;
  c->hud.keySpeed = 44;
  c->hud.effectSeconds = 0.5f;
  c->popups.stageTitle = "Level ";
  // Installed before BuildHud and RegisterRushPopups, since the values are taken when the screen
  // and the popups are built.
  Rush::InstallRushHudContent(c);
  BuildHud();
  EXPECT_EQ(hud_->bgSpeed, 33.f);
  EXPECT_EQ(hud_->keySpeed, 44.f);
  ShowRush();
  ff::GameObject* e = hud_->GetTextEffect();
  // The clip's length in frames, plus two for the fraction the cast drops and for the frame that
  // ends the clip. At 60 frames a second that is 30 + 2.
  Frames(static_cast<int>(0.5f / kDt) + 2);
  EXPECT_FALSE(e->activeSelf()) << "the clip takes effectSeconds";
  Rush::authoring::RegisterRushPopups(*views_);
  ff::Popup* p = views_->GetPopup("StageOver");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->gameObject()->GetComponent<Rush::RushStagePopup>()->title->text, "Level ");
}

}  // namespace
}  // namespace fftest
