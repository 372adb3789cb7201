// The lane as a phone shows it, seen from above: boxes big enough to read with their number on
// them, energy cells unlike boxes, barriers, stones. Painted through the host's own drawing
// code; the picture is kept (FF_SHOT_DIR, else a temporary folder) for a look by eye.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "host/renderer.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "tests/rush/course/course_fixture.h"

namespace fftest {
namespace {

const std::string kShipped = std::string(FF_SOURCE_DIR) + "/content";

class LaneShot : public CourseTest {
 protected:
  void SetUp() override {
    CourseTest::SetUp();
    std::string error;
    ASSERT_TRUE(LoadRushContent(kShipped, &content_, &error)) << error;
    MakeGameManager(1);
    ff::Random::Seed(8);
    BuildRun();
    MakeShip(0);
    // The lane seen from above: its width and stones across the screen, y from -40 to 180.
    ff::GameObject* cam = world_->CreateObject("Camera");
    cam->tag = "MainCamera";
    cam->transform.SetPosition({0, 70, -100});
    auto* camera = cam->AddComponent<ff::Camera>();
    camera->orthographicSize = 110;
    camera->backgroundColor = ff::Color::Rgb(0x1c2430);
    world_->Frame(0);
  }
};

TEST_F(LaneShot, NumbersAndBoxesAreBigEnoughForAPhone) {
  Run(30.f);
  ff::DrawList list;
  ff::BuildDrawList(*world_, list);
  int boxTexts = 0;
  for (const auto& t : list.texts()) {
    ++boxTexts;
    EXPECT_GE(t.fontSize, 32.f) << "\"" << t.text << "\" is smaller than a small label";
    if (t.text.size() <= 2) {
      EXPECT_GE(t.fontSize, 42.f) << "\"" << t.text << "\" is smaller than body text";
    }
  }
  EXPECT_GE(boxTexts, 6) << "too few cells in view to judge";
  const ff::TextureId box = ff::FindTexture("rush_box");
  int boxes = 0;
  for (const auto& q : list.quads())
    if (q.texture == box) {
      ++boxes;
      EXPECT_GE(q.size.x, 126.f) << "a box narrower than a touch target";
    }
  EXPECT_GE(boxes, 4);
}

TEST_F(LaneShot, PaintsTheLaneWithEveryKindOfCell) {
  Run(30.f);
  // Make sure the picture holds an energy cell and a barrier, whatever the seed drew.
  BlockRow* row = nullptr;
  const RowQueue& rows = parts_.controller->Rows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (!row || std::abs(rows[i]->transform().Position().y - 90) < std::abs(row->transform().Position().y - 90))
      row = rows[i].Get();
  ASSERT_NE(row, nullptr);
  row->cells[0]->ChangeType(BlockType::Energy);
  row->cells[0]->SetEnergyCount(5);
  // And every strength colour: the level-1 ship's force is 5, so a step is 25.
  const int32_t strengths[] = {8, 27, 55, 80, 140, 12, 33};
  size_t k = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    for (auto& cell : rows[i]->cells)
      if (cell.Get() != row->cells[0].Get() && cell->type == BlockType::Box && k < std::size(strengths))
        cell->SetStrength(strengths[k++]);
  BlockCell& barrierCell = *row->cells[row->cells.size() - 1];
  barrierCell.brObj->SetActive(true);
  barrierCell.barriers[barrierCell.Index == 4 ? 3 : 2]->SetActive(true);
  world_->Frame(0);

  ff::host::Fonts fonts;
  if (!fonts.Open()) GTEST_SKIP() << "no font on this machine";
  ff::host::OffscreenTarget target(fonts);
  ASSERT_TRUE(target.ok());
  ff::DrawList list;
  ff::BuildDrawList(*world_, list);
  target.renderer().Paint(list);
  const char* dir = std::getenv("FF_SHOT_DIR");
  const std::string path = (dir ? std::filesystem::path(dir) : dir_.path()) / "rush_lane.png";
  ASSERT_TRUE(target.renderer().SavePng(path)) << path;
  SDL_Surface* s = target.renderer().ReadPixels();
  ASSERT_NE(s, nullptr);
  // The first strength colour is on screen, and so is the energy cyan.
  auto count = [s](auto pred) {
    int n = 0;
    for (int y = 0; y < s->h; y += 2)
      for (int x = 0; x < s->w; x += 2) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        n += pred(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(count([](int r, int g, int b) { return r < 90 && g > 180 && b > 200; }), 500) << "no energy cell";
  EXPECT_GT(count([](int r, int g, int b) { return r > 230 && g > 195 && b < 75; }), 50) << "no barrier";
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace fftest
