// scene.json: the editor values of the scene's components, checked like the rest of the content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/scene_content.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace Script;

// Each altered copy in the tests below starts from this folder's scene.json, so the shipped file
// has to load cleanly or a case could fail for a fault it did not introduce. The tests only read
// here; changed files go to a temporary folder.
const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

TEST(ShippedSceneContent, PassesTheCheckWithAShortLoadingScreen) {
  SceneContent c;
  std::string error;
  ASSERT_TRUE(LoadSceneContent(kShipped, &c, &error)) << error;
  EXPECT_TRUE(CheckSceneContent(kShipped, &error)) << error;
  // Drawn between half and one and a half times: the bar fills in 1 to 3 seconds.
  EXPECT_GE(c.loadTime * 0.5f, 1.f);
  // Together with the lower bound this leaves a single passing value: 0.5 * loadTime >= 1 needs at
  // least 2, and 1.5 * loadTime <= 3 allows at most 2. Changing the shipped time means changing
  // these bounds too.
  EXPECT_LE(c.loadTime * 1.5f, 3.f);
  EXPECT_EQ(c.gameScene, "Game");
  EXPECT_EQ(c.currentType, UIType::merge);
  EXPECT_GT(c.shipRenderSpeed, 0.f);
  // Tighter than the loader's own limits: it accepts up to 3 seconds for each fade, so 3 + 3 would
  // load but fail here.
  EXPECT_LE(c.showSeconds + c.hideSeconds, 1.f) << "a switch costs the player under a second";
}

// One way to spoil the shipped file. When edit is set it wins and rawText is ignored.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> edit;  // null: rawText replaces the file (or, null too, no file)
  const char* rawText;
  const char* expected;  // what follows "<dir>/" in the error
};

class BrokenSceneContent : public ::testing::TestWithParam<BrokenCase> {};

// Breaks a private copy of the shipped file, loads it, then checks the refusal, its message and
// the untouched output.
TEST_P(BrokenSceneContent, IsRefusedNamingTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  ff::test::TempDir dir;
  std::filesystem::copy_file(kShipped + "/scene.json", dir.File("scene.json"));
  if (c.edit) {
    std::ifstream in(dir.File("scene.json"));
    json doc = json::parse(in);
    in.close();
    c.edit(doc);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(dir.File("scene.json")) << doc.dump(2);
  } else if (c.rawText) {
    std::ofstream(dir.File("scene.json")) << c.rawText;
  } else {
    std::filesystem::remove(dir.File("scene.json"));
  }
  std::string error;
  SceneContent out;
  // A marker outside the accepted 0.1..30, so no successful read of the field could leave 77
  // behind by chance.
  out.loadTime = 77;
  EXPECT_FALSE(LoadSceneContent(dir.path().string(), &out, &error));
  // The expected text is joined to the folder path, so path, field and reason must appear as one
  // unbroken run; a substring search lets the message carry further detail after it.
  EXPECT_NE(error.find(dir.File(c.expected)), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(out.loadTime, 77) << "a refused file hands nothing out";
}

// Each case makes one change, so one complaint is expected. "unknown_component" adds a misspelled
// key beside the correct one, which keeps "missing" out of play. The case names become test names,
// so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSceneContent,
    ::testing::Values(
        BrokenCase{"missing_file", nullptr, nullptr, "scene.json: cannot be read"},
        BrokenCase{"not_json", nullptr, "{\"SceneController\": {", "scene.json: not valid JSON"},
        BrokenCase{"top_not_object", nullptr, "[1, 2]", "scene.json: (top level): expected an object"},
        BrokenCase{"unknown_component", [](json& d) { d["SceneControler"] = json::object(); }, nullptr,
                   "scene.json: SceneControler: unknown field"},
        BrokenCase{"missing_component", [](json& d) { d.erase("FadeView"); }, nullptr,
                   "scene.json: FadeView: missing"},
        BrokenCase{"component_not_object", [](json& d) { d["GameController"] = 30; }, nullptr,
                   "scene.json: GameController: expected an object"},
        BrokenCase{"unknown_field", [](json& d) { d["SceneController"]["loadTimes"] = 2; }, nullptr,
                   "scene.json: SceneController.loadTimes: unknown field"},
        BrokenCase{"missing_field", [](json& d) { d["SceneController"].erase("gameScene"); }, nullptr,
                   "scene.json: SceneController.gameScene: missing"},
        BrokenCase{"time_as_text", [](json& d) { d["SceneController"]["loadTime"] = "2"; }, nullptr,
                   "scene.json: SceneController.loadTime: expected a number, got a text"},
        BrokenCase{"no_load_time", [](json& d) { d["SceneController"]["loadTime"] = 0; }, nullptr,
                   "scene.json: SceneController.loadTime: 0 is outside 0.1..30"},
        BrokenCase{"endless_load_time", [](json& d) { d["SceneController"]["loadTime"] = 120; }, nullptr,
                   "scene.json: SceneController.loadTime: 120 is outside 0.1..30"},
        BrokenCase{"empty_scene", [](json& d) { d["SceneController"]["gameScene"] = ""; }, nullptr,
                   "scene.json: SceneController.gameScene: must not be empty"},
        BrokenCase{"scene_as_number", [](json& d) { d["SceneController"]["gameScene"] = 3; }, nullptr,
                   "scene.json: SceneController.gameScene: expected a text, got a number"},
        BrokenCase{"unknown_mode", [](json& d) { d["UIManager"]["currentType"] = "Merge"; }, nullptr,
                   "scene.json: UIManager.currentType: \"Merge\" is not a mode: merge, rush or start"},
        BrokenCase{"spinning_turntable", [](json& d) { d["GameController"]["shipRenderSpeed"] = 1000; }, nullptr,
                   "scene.json: GameController.shipRenderSpeed: 1000 is outside -720..720"},
        BrokenCase{"instant_fade", [](json& d) { d["FadeView"]["showSeconds"] = 0; }, nullptr,
                   "scene.json: FadeView.showSeconds: 0 is outside 0.05..3"},
        BrokenCase{"slow_fade", [](json& d) { d["FadeView"]["hideSeconds"] = 5; }, nullptr,
                   "scene.json: FadeView.hideSeconds: 5 is outside 0.05..3"}),
    [](const auto& info) { return std::string(info.param.name); });

// The accepting side of "unknown_mode". The shipped mode is merge, so the rush and start rows show
// that the value comes from the edited text.
TEST(SceneContentModes, EveryModeNameReadsAsItsMode) {
  struct Case {
    const char* text;
    UIType mode;
  } cases[] = {{"merge", UIType::merge}, {"rush", UIType::rush}, {"start", UIType::start}};
  for (const auto& c : cases) {
    ff::test::TempDir dir;
    std::ifstream in(kShipped + "/scene.json");
    json doc = json::parse(in);
    doc["UIManager"]["currentType"] = c.text;
    std::ofstream(dir.File("scene.json")) << doc.dump();
    // Made anew for each row, so a mode read by the previous one cannot satisfy the check.
    SceneContent out;
    std::string error;
    ASSERT_TRUE(LoadSceneContent(dir.path().string(), &out, &error)) << error;
    EXPECT_EQ(out.currentType, c.mode) << c.text;
  }
}

}  // namespace
