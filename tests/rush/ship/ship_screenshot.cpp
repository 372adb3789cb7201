// The ship in the lane as a phone shows it: its model nose up the lane, the shield bubble lit
// while it presses a box, the shield number above it, the exhaust behind it. Painted through
// the host's own drawing code; the picture is kept (FF_SHOT_DIR, else a temporary folder) for
// a look by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/renderer.h"
#include "core/game_content.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "tests/rush/ship/ship_fixture.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class ShipShot : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
    ASSERT_TRUE(Script::Merge::LoadContent(kShipped, &levels_, &error)) << error;
    settings_ = content_.ship;
    ff::Random::Seed(8);
    world_->BeginBatch();
    gm_ = world_->CreateObject("GameManager")->AddComponent<Script::GameManager>();
    gm_->ApplyContent(levels_);
    world_->EndBatch();
    Script::SaveManager::Save(7, "PlayerShip");
    BuildRun();
    BuildShip();
    ff::GameObject* cam = world_->CreateObject("Camera");
    cam->tag = "MainCamera";
    cam->transform.SetPosition({0, 70, -100});
    auto* camera = cam->AddComponent<ff::Camera>();
    camera->orthographicSize = 110;
    camera->backgroundColor = ff::Color::Rgb(0x1c2430);
  }
  Script::Merge::GameContent levels_;
};

TEST_F(ShipShot, TheShipReadsInTheLane) {
  // Rows in view, then a strong box on the ship and a moment of pressing it.
  Run(7.f, kStep);
  CellOnShip(0, BlockType::Box, 900);
  Step(12);
  ASSERT_TRUE(ship_->InContact());
  ASSERT_GT(ship_->FresnelPower(), ship_->RestingFresnelPower()) << "the shield glows";

  ff::host::Fonts fonts;
  if (!fonts.Open()) GTEST_SKIP() << "no font on this machine";
  ff::host::OffscreenTarget target(fonts);
  ASSERT_TRUE(target.ok());
  ff::DrawList list;
  ff::BuildDrawList(*world_, list);
  // The shield number is drawn as body text above the ship.
  bool tip = false;
  for (const auto& t : list.texts())
    if (t.text == ship_->shieldTip->text) {
      tip = true;
      EXPECT_GE(t.fontSize, 42.f);
    }
  EXPECT_TRUE(tip) << "the shield number is drawn";
  target.renderer().Paint(list);
  const char* dir = std::getenv("FF_SHOT_DIR");
  const std::string path = (dir ? std::filesystem::path(dir) : dir_.path()) / "rush_ship.png";
  ASSERT_TRUE(target.renderer().SavePng(path)) << path;
  SDL_Surface* s = target.renderer().ReadPixels();
  ASSERT_NE(s, nullptr);
  // Around the ship's place on the screen: the gold model and the cyan of the lit bubble.
  ff::Camera* camera = ff::Camera::main();
  const ff::Vector3 at = camera->WorldToScreenPoint(ShipAt());
  const float r = settings_.shieldRadius * camera->PixelsPerUnit(100) * 1.1f;
  int gold = 0, cyan = 0;
  for (int y = static_cast<int>(at.y - r); y < static_cast<int>(at.y + r); y += 2)
    for (int x = static_cast<int>(at.x - r); x < static_cast<int>(at.x + r); x += 2) {
      if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
      const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      const int red = p[0], green = p[1], blue = p[2];
      // The model's gold below the pressed box, whose warm colours would pass for it.
      gold += y > at.y - r / 4 && red > 150 && green > 100 && blue < 90 && red > blue + 80 ? 1 : 0;
      cyan += blue > 120 && green > 110 && red < green - 30 ? 1 : 0;
    }
  SDL_FreeSurface(s);
  EXPECT_GT(gold, 25) << "the ship's model " << gold;
  EXPECT_GT(cyan, 40) << "the shield bubble";
}

}  // namespace
}  // namespace fftest
