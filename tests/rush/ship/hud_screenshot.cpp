// The rush screen as a phone shows it: the real HUD over a lane in play with its background and
// the run's ship, and the two result popups over the lane. Painted through the host's own drawing
// code; the pictures are kept (FF_SHOT_DIR, else the test's temporary folder) for a look by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "core/popup_manager.h"
#include "host/renderer.h"
#include "core/game_content.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/view.h"
#include "rush/course/rush_bg.h"
#include "rush/ship/authoring.h"
#include "rush/ship/hud_content.h"
#include "rush/ship/rush_scene.h"
#include "rush/ship/rush_stage_popup.h"
#include "rush/ship/rush_ui.h"
#include "rush/ship/ship_build.h"
#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class HudShot : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
    auto hud = std::make_shared<Rush::RushHudContent>();
    ASSERT_TRUE(Rush::LoadRushHudContent(kShipped, hud.get(), &error)) << error;
    Rush::InstallRushHudContent(hud);
    // The shipped level table: the ship in the pictures is the level-4 ship as a player flies it.
    Script::Merge::GameContent levels;
    ASSERT_TRUE(Script::Merge::LoadContent(kShipped, &levels, &error)) << error;
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
    gm_->ApplyContent(levels);
    world_->EndBatch();
    Script::SaveManager::Save(4, "PlayerShip");
    gm_->SetAllItemReward(50);
    world_->BeginBatch();
    ui_ = world_->CreateObject("UIManager")->AddComponent<Script::UIManager>();
    popups_ = world_->CreateObject("PopupManager")->AddComponent<Script::PopupManager>();
    world_->EndBatch();
    ff::GameObject* canvas = ff::Canvas::Create("Canvas")->gameObject();
    // The HUD and the popups of the rush recipe; the run's manager comes with BuildRun.
    const Rush::RushSceneOptions options{.manager = false, .hud = true, .popups = true, .runTemplate = false};
    parts_ = Rush::BuildRushScene(*world_, canvas, options).hud;
    Rush::FinishRushScene(*ff::ViewSystem::Instance(), options);
    ff::Random::Seed(8);
    BuildRun();
    Rush::BuildRushBg(game_, hud->background);
    // The run's own ship, where a run starts it.
    ship_ = Rush::BuildPlayerShip(game_, content_.ship);
    // The lane seen from above: its width and stones across the screen, y from -40 to 180.
    ff::GameObject* cam = world_->CreateObject("Camera");
    cam->tag = "MainCamera";
    cam->transform.SetPosition({0, 70, -100});
    auto* camera = cam->AddComponent<ff::Camera>();
    camera->orthographicSize = 110;
    camera->backgroundColor = ff::Color::Rgb(0x05070b);
  }
  void TearDown() override {
    FreeShot();
    target_.reset();
    CourseTest::TearDown();
  }
  void StartRun(bool stage) {
    gm_->isRushStage = stage;
    ui_->currentType = Script::UIType::rush;
    parts_.view->Show(true);
    world_->Frame(0);
    parts_.hud->RegisterPlayer(ship_->gameObject());
  }
  // Paints the frame; the picture's pixels (kept until the next shot), or null without a font
  // on this machine.
  SDL_Surface* Shoot(const char* file) {
    FreeShot();
    if (!fonts_.IsOpen() && !fonts_.Open()) return nullptr;
    target_ = std::make_unique<ff::host::OffscreenTarget>(fonts_);
    if (!target_->ok()) return nullptr;
    ff::DrawList list;
    ff::BuildDrawList(*world_, list);
    target_->renderer().Paint(list);
    const char* dir = std::getenv("FF_SHOT_DIR");
    const std::string path = (dir ? std::filesystem::path(dir) : dir_.path()) / file;
    EXPECT_TRUE(target_->renderer().SavePng(path)) << path;
    shot_ = target_->renderer().ReadPixels();
    return shot_;
  }
  void FreeShot() {
    if (shot_) SDL_FreeSurface(shot_);
    shot_ = nullptr;
  }

 public:
  static ff::Color At(SDL_Surface* s, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
  }
 protected:
  bool Texts(std::string_view text) {
    ff::DrawList list;
    ff::BuildDrawList(*world_, list);
    for (const auto& t : list.texts())
      if (t.text == text) return true;
    return false;
  }

  Script::UIManager* ui_ = nullptr;
  Script::PopupManager* popups_ = nullptr;
  Rush::authoring::RushHudParts parts_;
  ff::host::Fonts fonts_;
  std::unique_ptr<ff::host::OffscreenTarget> target_;
  SDL_Surface* shot_ = nullptr;
};

float Lum(const ff::Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The rows of the counters (y 0..210, above the new-record label) between x0 and x1 that carry text, as runs [first, last]:
// a row is inked when several of its pixels are light (a star behind the bar is a pixel or two).
std::vector<std::pair<int, int>> InkedRuns(SDL_Surface* s, int x0, int x1) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < 210; ++y) {
    int light = 0;
    for (int x = x0; x < x1; ++x) light += Lum(HudShot::At(s, x, y)) > 0.4f;
    if (light < 4) continue;
    if (!runs.empty() && runs.back().second == y - 1)
      runs.back().second = y;
    else
      runs.emplace_back(y, y);
  }
  return runs;
}

TEST_F(HudShot, AnEndlessRunInProgress) {
  manager_->SetTopRowPass(5);  // beaten during the run
  StartRun(false);
  // Play until a row has just passed, so its numbers are in the air.
  const int32_t target = 6;
  for (int f = 0; f < 60 * 60 && manager_->rowPass < target; ++f) world_->Frame(1.f / 60.f);
  ASSERT_GE(manager_->rowPass, target) << "rows pass the ship";
  Run(0.2f);
  EXPECT_TRUE(Texts("ROWS"));
  EXPECT_TRUE(Texts("BEST"));
  EXPECT_TRUE(Texts(std::to_string(manager_->rowPass))) << "the floating number";
  SDL_Surface* s = Shoot("rush_hud.png");
  if (!s) GTEST_SKIP() << "no font on this machine";
  // The top bar is dark and calm behind its counters; the background of the lane is darker
  // than its palest box by far.
  double bar = 0;
  for (int x = 20; x < 280; x += 4) bar += Lum(At(s, x, 230));
  EXPECT_LT(bar / 65, 0.2);
  int floor = 0, samples = 0;
  for (int y = 400; y < 1800; y += 16)
    for (int x = 60; x < 1020; x += 16) {
      ++samples;
      floor += Lum(At(s, x, y)) < 0.12f;
    }
  EXPECT_GT(floor, samples / 3) << "most of the lane is dark floor between the boxes";
  // Each counter's label stands clear of its number, with the row's number flying over it: a
  // band of the dark bar runs between the two.
  for (const auto& [name, x0, x1] : {std::tuple{"ROWS", 300, 780}, std::tuple{"BEST", 790, 1040}}) {
    const auto runs = InkedRuns(s, x0, x1);
    ASSERT_GE(runs.size(), 2u) << name << ": a label and a number";
    EXPECT_GE(runs[1].first - runs[0].second, 12) << name << ": the label ends at y " << runs[0].second
                                                  << ", the number starts at y " << runs[1].first;
  }

  // The shield is spent: the popup of an endless run, a new best.
  popups_->OpenRushFinishPopup(manager_->rowPass);
  Run(0.5f);
  EXPECT_TRUE(Texts("Run over"));
  EXPECT_TRUE(Texts("New best!"));
  s = Shoot("rush_finish_popup.png");
  ASSERT_TRUE(s);
  EXPECT_LT(Lum(At(s, 20, 960)), 0.15f) << "the popup dims the lane behind it";
}

TEST_F(HudShot, AStageRunAndItsResultPopups) {
  Script::SaveManager::Save(3, "GameLv");
  StartRun(true);
  for (int f = 0; f < 60 * 60 && manager_->rowPass < 8; ++f) world_->Frame(1.f / 60.f);
  ASSERT_GE(manager_->rowPass, 8);
  EXPECT_TRUE(Texts("Stage 3"));
  EXPECT_GT(parts_.hud->progressBar->fillAmount, 0.f);
  if (!Shoot("rush_stage.png")) GTEST_SKIP() << "no font on this machine";

  popups_->OpenRushStageFinishPopup(manager_->rowPass, false);
  Run(0.5f);
  EXPECT_TRUE(Texts("Failure"));
  EXPECT_TRUE(Texts("Stage 3"));
  ASSERT_TRUE(Shoot("rush_stage_popup.png"));
  ff::Popup* stage = nullptr;
  for (ff::GameObject* ch : ff::ViewSystem::Instance()->popupLayer()->children())
    if (auto* p = ch->GetComponent<ff::Popup>(); p && p->popupName == "StageOver") stage = p;
  ASSERT_TRUE(stage);
  EXPECT_EQ(stage->gameObject()->GetComponent<Rush::RushStagePopup>()->textUI->text, "Failure");
}

}  // namespace
}  // namespace fftest
