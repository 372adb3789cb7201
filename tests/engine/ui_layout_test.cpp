#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "tests/engine/ui_test_support.h"

using namespace ff;
using fftest::Element;
using fftest::Step;

namespace {

std::string Str(const Rect& r) {
  return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
         std::to_string(r.h) + "}";
}

void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << Str(got) << " vs " << Str(want);
  EXPECT_NEAR(got.y, want.y, 1e-3) << Str(got) << " vs " << Str(want);
  EXPECT_NEAR(got.w, want.w, 1e-3) << Str(got) << " vs " << Str(want);
  EXPECT_NEAR(got.h, want.h, 1e-3) << Str(got) << " vs " << Str(want);
}

// ---- grid ----

struct GridConfig {
  Vector2 cell, spacing;
  Padding pad;
  int columns;
  Corner corner;
  HAlign h;
  VAlign v;
};

struct GridCase {
  const char* name;
  Rect area;  // the grid on the screen
  GridConfig config;
  int children;
  std::vector<int> inactive;
  std::vector<std::pair<int, Rect>> expect;  // child index -> screen rect
};

GridConfig Grid(Vector2 cell, Vector2 spacing, Padding pad, int columns, Corner corner = Corner::TopLeft,
                HAlign h = HAlign::Left, VAlign v = VAlign::Top) {
  return {cell, spacing, pad, columns, corner, h, v};
}

TEST(GridLayoutTest, PlacesChildrenByColumnsCornerAlignmentAndPadding) {
  const Padding pad{10, 20, 30, 40};
  std::vector<GridCase> cases = {
      // The bag: 4 x 3 cells of 200 with 21 px gaps, from the top-left.
      {"bag", {100, 1000, 900, 700}, Grid({200, 200}, {21, 21}, pad, 4), 12, {},
       {{0, {110, 1020, 200, 200}}, {3, {110 + 3 * 221, 1020, 200, 200}}, {5, {110 + 221, 1020 + 221, 200, 200}},
        {11, {110 + 3 * 221, 1020 + 2 * 221, 200, 200}}}},
      {"top right", {100, 1000, 900, 700}, Grid({200, 200}, {21, 21}, pad, 4, Corner::TopRight), 12, {},
       {{0, {110 + 3 * 221, 1020, 200, 200}}, {4, {110 + 3 * 221, 1241, 200, 200}}, {7, {110, 1241, 200, 200}}}},
      {"bottom left", {100, 1000, 900, 700}, Grid({200, 200}, {21, 21}, pad, 4, Corner::BottomLeft), 12, {},
       {{0, {110, 1020 + 2 * 221, 200, 200}}, {8, {110, 1020, 200, 200}}}},
      {"bottom right", {100, 1000, 900, 700}, Grid({200, 200}, {21, 21}, pad, 4, Corner::BottomRight), 12, {},
       {{0, {110 + 3 * 221, 1020 + 2 * 221, 200, 200}}, {11, {110, 1020, 200, 200}}}},
      // A last row that is not full starts from the corner too.
      {"partial row from the right", {0, 0, 900, 700}, Grid({200, 200}, {0, 0}, {}, 4, Corner::TopRight), 5, {},
       {{4, {600, 200, 200, 200}}}},
      // No column count: as many as fit (1000 + 50 gap) / 250 = 4.
      {"columns that fit", {0, 0, 1000, 800}, Grid({200, 100}, {50, 10}, {}, 0), 6, {},
       {{3, {750, 0, 200, 100}}, {4, {0, 110, 200, 100}}}},
      {"padding narrows what fits", {0, 0, 1000, 800}, Grid({200, 100}, {50, 10}, {60, 0, 0, 0}, 0), 6, {},
       {{2, {560, 0, 200, 100}}, {3, {60, 110, 200, 100}}}},
      // Three cells of a four-column grid, centred: the block is 3 * 200 + 2 * 10 = 620 wide.
      {"centred block", {0, 0, 1000, 500}, Grid({200, 200}, {10, 10}, {}, 4, Corner::TopLeft, HAlign::Centre, VAlign::Middle),
       3, {}, {{0, {190, 150, 200, 200}}, {2, {610, 150, 200, 200}}}},
      {"lower right block", {0, 0, 1000, 500}, Grid({200, 200}, {10, 10}, pad, 4, Corner::TopLeft, HAlign::Right, VAlign::Bottom),
       3, {}, {{0, {1000 - 30 - 620, 500 - 40 - 200, 200, 200}}}},
      // Inactive children take no cell: the next one moves up.
      {"inactive skipped", {0, 0, 900, 700}, Grid({200, 200}, {0, 0}, {}, 4), 5, {1},
       {{0, {0, 0, 200, 200}}, {2, {200, 0, 200, 200}}, {4, {600, 0, 200, 200}}}},
      // A one-column list.
      {"list", {90, 400, 900, 1000}, Grid({900, 180}, {0, 20}, {}, 1), 14, {}, {{13, {90, 400 + 13 * 200, 900, 180}}}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Input::Reset();
    GameObject* canvas = Canvas::Create("Canvas")->gameObject();
    GameObject* go = world.CreateObject("Grid", canvas);
    go->AddComponent<RectTransform>()->Place({0, 0}, {c.area.x, c.area.y}, {c.area.w, c.area.h}, {0, 0});
    std::vector<RectTransform*> kids;
    for (int i = 0; i < c.children; ++i) {
      GameObject* k = world.CreateObject("Cell" + std::to_string(i), go);
      auto* rt = k->AddComponent<RectTransform>();
      rt->pivot = i % 2 ? Vector2{0.5f, 0.5f} : Vector2{0, 1};  // the child's own pivot does not matter
      kids.push_back(rt);
    }
    for (int i : c.inactive) kids[static_cast<size_t>(i)]->gameObject()->SetActive(false);
    auto* grid = go->AddComponent<GridLayout>();
    const GridConfig& cfg = c.config;
    grid->cellSize = cfg.cell;
    grid->spacing = cfg.spacing;
    grid->padding = cfg.pad;
    grid->columns = cfg.columns;
    grid->startCorner = cfg.corner;
    grid->childHAlign = cfg.h;
    grid->childVAlign = cfg.v;
    Step(world);
    for (const auto& [i, want] : c.expect) {
      SCOPED_TRACE("child " + std::to_string(i));
      ExpectRect(kids[static_cast<size_t>(i)]->ScreenRect(), want);
    }
  }
}

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    canvas = Canvas::Create("Canvas")->gameObject();
    GameObject* go = world.CreateObject("Bag", canvas);
    go->AddComponent<RectTransform>()->Place({0, 0}, {100, 1000}, {880, 700}, {0, 0});
    grid = go->AddComponent<GridLayout>();
    grid->cellSize = {200, 200};
    grid->spacing = {20, 20};
    grid->columns = 4;
  }
  GameObject* Add(const std::string& name) {
    GameObject* k = world.CreateObject(name, grid->gameObject());
    k->AddComponent<RectTransform>();
    k->AddComponent<UIImage>();
    return k;
  }
  static Vector2 TopLeft(GameObject* g) {
    Rect r = g->GetComponent<RectTransform>()->ScreenRect();
    return {r.x, r.y};
  }
  World world;
  GameObject* canvas = nullptr;
  GridLayout* grid = nullptr;
};

TEST_F(GridTest, LaysOutAgainWhenChildrenOrFieldsChangeAndOnlyThen) {
  GameObject* a = Add("A");
  GameObject* b = Add("B");
  GameObject* c = Add("C");
  Step(world);
  EXPECT_EQ(TopLeft(c), (Vector2{540, 1000}));

  // Deactivating one moves the rest up, in the same frame's LateUpdate.
  b->SetActive(false);
  Step(world);
  EXPECT_EQ(TopLeft(c), (Vector2{320, 1000}));
  b->SetActive(true);
  Step(world);
  EXPECT_EQ(TopLeft(c), (Vector2{540, 1000}));

  // A child moved directly (a dragged view) stays put while nothing changes...
  a->GetComponent<RectTransform>()->SetScreenPosition({700, 300});
  Step(world, 3);
  EXPECT_EQ(a->GetComponent<RectTransform>()->ScreenPosition(), (Vector2{700, 300}));
  // ...until asked to lay out again.
  grid->Relayout();
  EXPECT_EQ(TopLeft(a), (Vector2{100, 1000}));

  // Reordering, destroying and changing a field all count as changes.
  c->SetSiblingIndex(0);
  Step(world);
  EXPECT_EQ(TopLeft(c), (Vector2{100, 1000}));
  EXPECT_EQ(TopLeft(a), (Vector2{320, 1000}));
  world.Destroy(c);
  Step(world);
  EXPECT_EQ(TopLeft(a), (Vector2{100, 1000}));
  grid->cellSize = {100, 100};
  Step(world);
  EXPECT_EQ(TopLeft(b), (Vector2{220, 1000}));
  EXPECT_EQ(b->GetComponent<RectTransform>()->Size(), (Vector2{100, 100}));
}

TEST_F(GridTest, AChildAddedAfterTheFrameIsPaintedInItsCell) {
  Add("A");
  Step(world);
  GameObject* late = Add("Late");  // e.g. made by a click handler in another system
  late->GetComponent<UIImage>()->color = Color::Rgb(0xff0000);
  DrawList list;
  BuildDrawList(world, list);
  bool found = false;
  for (const QuadCommand& q : list.quads())
    if (q.color == Color::Rgb(0xff0000)) {
      found = true;
      EXPECT_EQ(q.centre, (Vector2{320 + 100, 1000 + 100}));
      EXPECT_EQ(q.size, (Vector2{200, 200}));
    }
  EXPECT_TRUE(found);
}

TEST_F(GridTest, FitHeightKeepsTheGridAsTallAsItsRows) {
  grid->fitHeight = true;
  grid->padding = {0, 10, 0, 30};
  for (int i = 0; i < 5; ++i) Add("C" + std::to_string(i));
  Step(world);
  auto* rt = grid->gameObject()->GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(rt->Size().y, 10 + 200 + 20 + 200 + 30);
  EXPECT_EQ(grid->ContentSize(5), (Vector2{4 * 200 + 3 * 20, 460}));
  for (int i = 5; i < 9; ++i) Add("C" + std::to_string(i));
  Step(world);
  EXPECT_FLOAT_EQ(rt->Size().y, 10 + 3 * 200 + 2 * 20 + 30);
  EXPECT_EQ(rt->ScreenRect().y, 1000) << "grows downwards from its top";
}

// ---- scroll view ----

// The shop: a 1000 px tall viewport at y 400 over a full-screen back, 14 rows of 200 px.
class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    canvas = Canvas::Create("Canvas")->gameObject();
    Element(canvas, "Back", {0, 0, 1080, 1920});
    sv = ScrollView::Create(canvas, "Shop");
    sv->gameObject()->GetComponent<RectTransform>()->Place({0, 0}, {90, 400}, {900, 1000}, {0, 0});
    grid = sv->content->gameObject()->AddComponent<GridLayout>();
    grid->cellSize = {900, 200};
    grid->columns = 1;
    grid->fitHeight = true;
    for (int i = 0; i < 14; ++i) AddRow();
    Step(world);
  }
  void TearDown() override { Input::Reset(); }
  GameObject* AddRow() {
    int i = static_cast<int>(rows.size());
    GameObject* row = world.CreateObject("Row" + std::to_string(i), sv->content->gameObject());
    row->AddComponent<RectTransform>();
    row->AddComponent<UIImage>();
    row->AddComponent<Button>()->AddListener([this, i] { clicks.push_back(i); });
    rows.push_back(row);
    return row;
  }
  void Down(Vector2 p) { fftest::Down(world, p); }
  void Move(Vector2 p) { fftest::Move(world, p); }
  void Up(Vector2 p) { fftest::Up(world, p); }
  template <class F>
  void Frame(F feed) {
    fftest::FrameWith(world, feed);
  }
  // Press at x 500, y from; move by step per frame n times; then release where it is.
  void Drag(float from, float step, int n, int holdFrames = 0) {
    Down({500, from});
    float y = from;
    for (int i = 0; i < n; ++i) Move({500, y += step});
    for (int i = 0; i < holdFrames; ++i) Step(world);
    Up({500, y});
  }
  World world;
  GameObject* canvas = nullptr;
  ScrollView* sv = nullptr;
  GridLayout* grid = nullptr;
  std::vector<GameObject*> rows;
  std::vector<int> clicks;
};

TEST_F(ScrollTest, ContentIsPaintedClippedToTheViewport) {
  EXPECT_FLOAT_EQ(sv->MaxScroll(), 14 * 200 - 1000);
  rows[0]->GetComponent<UIImage>()->color = Color::Rgb(0x00ff00);
  rows[9]->GetComponent<UIImage>()->color = Color::Rgb(0xff0000);  // below the view
  DrawList list;
  BuildDrawList(world, list);
  int rowsSeen = 0;
  for (const DrawItem& it : list.items()) {
    if (it.kind != DrawKind::Quad) continue;
    const QuadCommand& q = list.quads()[it.index];
    const Rect* clip = list.ClipOf(it);
    if (q.size == Vector2{1080, 1920}) {
      EXPECT_EQ(clip, nullptr) << "the back is not clipped";
      continue;
    }
    ++rowsSeen;
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(*clip, (Rect{90, 400, 900, 1000}));
    EXPECT_NE(q.color, Color::Rgb(0xff0000)) << "a row wholly out of view is not sent at all";
    if (q.color == Color::Rgb(0x00ff00)) {
      EXPECT_EQ(q.centre, (Vector2{540, 500}));
    }
  }
  EXPECT_EQ(rowsSeen, 5) << "rows 0-4 show; the clear viewport image paints nothing";
  EXPECT_EQ(list.clips().size(), 1u) << "one clip shared by the run of rows";

  // Scrolled: the rows in view change, the clip does not.
  sv->ScrollTo(1500);
  Step(world);
  BuildDrawList(world, list);
  rowsSeen = 0;
  for (const DrawItem& it : list.items())
    if (it.kind == DrawKind::Quad && list.ClipOf(it)) {
      ++rowsSeen;
      float y = list.quads()[it.index].centre.y;
      EXPECT_TRUE(y > 400 - 100 && y < 1400 + 100) << y;
    }
  EXPECT_EQ(rowsSeen, 6) << "rows 7-12, the first and last in part";
}

TEST_F(ScrollTest, PointerHitsOnlyWhatIsInsideTheViewport) {
  sv->ScrollTo(400);
  Step(world);
  struct Case {
    Vector2 at;
    const char* expect;
  } cases[] = {
      {{500, 100}, "Back"},    // Row0 lies here (content y 0..200 at offset 400), above the view
      {{500, 399}, "Back"},    // Row1's bottom edge, just above the view
      {{500, 401}, "Row2"},    // the first row in view
      {{500, 1399}, "Row6"},
      {{500, 1500}, "Back"},   // Row7, below the view
      {{50, 700}, "Back"},     // beside the view
  };
  EventSystem* es = EventSystem::current();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    GameObject* hit = es->Raycast(c.at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, c.expect);
  }
  // A tap on a row out of view does not click it.
  Down({500, 100});
  Up({500, 100});
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ScrollTest, DraggingScrollsWithinLimitsAndAScrollIsNeverATap) {
  struct Case {
    const char* name;
    float start;     // offset before
    float from, step;
    int moves;
    float offset;    // after
    std::vector<int> clicks;
  } cases[] = {
      // Under the threshold: a tap on the row, no scroll.
      {"tap", 0, 700, -3, 3, 0, {1}},
      // The content follows from where the drag began (20 px from the press): 200 more.
      {"scroll up", 0, 700, -20, 11, 200, {}},
      {"scroll down", 600, 700, 20, 11, 400, {}},
      {"past the top", 200, 700, 50, 20, 0, {}},
      {"past the end", 1500, 1300, -60, 15, 1800, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sv->ScrollTo(c.start);
    clicks.clear();
    Drag(c.from, c.step, c.moves, 30);  // held still before the release: no glide
    Step(world, 10);
    EXPECT_FLOAT_EQ(sv->ScrollOffset(), c.offset);
    EXPECT_EQ(clicks, c.clicks);
  }
  // At a limit, turning back moves the content at once (no slack to take up).
  sv->ScrollTo(0);
  Down({500, 700});
  for (float y = 700; y < 900; y += 20) Move({500, y});  // pushes past the top
  Move({500, 860});
  EXPECT_FLOAT_EQ(sv->ScrollOffset(), 20);
  Up({500, 860});
}

TEST_F(ScrollTest, TheRowUnderAScrollLetsGoOfItsPressedLook) {
  auto* img = rows[1]->GetComponent<UIImage>();
  auto* button = rows[1]->GetComponent<Button>();
  Down({500, 700});
  EXPECT_EQ(img->stateTint, button->pressedTint) << "pressed in the frame of the press";
  Move({500, 690});
  EXPECT_EQ(img->stateTint, button->pressedTint) << "still a tap";
  Move({500, 670});
  EXPECT_EQ(img->stateTint, Color::White()) << "a scroll now";
  Up({500, 670});
  EXPECT_TRUE(clicks.empty());
  Down({500, 700});
  Up({500, 700});
  EXPECT_EQ(img->stateTint, Color::White());
  EXPECT_EQ(clicks, std::vector<int>{1});
}

TEST_F(ScrollTest, AFlingGlidesSlowsAndStops) {
  Drag(1300, -40, 8);  // 40 px a frame: 2400 px/s
  float v0 = sv->Velocity();
  EXPECT_GT(v0, 1000);
  float last = sv->ScrollOffset(), lastV = v0;
  int frames = 0;
  while (sv->Velocity() != 0 && frames < 600) {
    Step(world);
    ++frames;
    EXPECT_GT(sv->ScrollOffset(), last);
    EXPECT_LT(sv->Velocity(), lastV);
    last = sv->ScrollOffset();
    lastV = sv->Velocity();
  }
  EXPECT_GT(frames, 30) << "it glides a while";
  EXPECT_LT(frames, 400) << "and stops";
  // Each frame moves v dt, then v shrinks by 0.135^dt: at most v0 dt / (1 - 0.135^dt) in all,
  // a little less as the slow tail is cut off.
  const float glide = last - 280;  // the drag itself moved 7 * 40
  const float most = v0 * fftest::kDt / (1 - std::pow(0.135f, fftest::kDt));
  EXPECT_LT(glide, most);
  EXPECT_GT(glide, 0.95f * most);
  Step(world, 5);
  EXPECT_EQ(sv->ScrollOffset(), last);

  // A fling towards the end stops there.
  sv->ScrollTo(1500);
  Drag(1300, -40, 8);
  Step(world, 120);
  EXPECT_FLOAT_EQ(sv->ScrollOffset(), sv->MaxScroll());
  EXPECT_EQ(sv->Velocity(), 0);
}

TEST_F(ScrollTest, APressStopsAFlingWithoutClickingTheRow) {
  Drag(1300, -40, 8);
  Step(world, 2);
  ASSERT_GT(sv->Velocity(), 500);
  Down({500, 700});
  float at = sv->ScrollOffset();
  EXPECT_EQ(sv->Velocity(), 0);
  Step(world, 3);
  EXPECT_EQ(sv->ScrollOffset(), at);
  Up({500, 700});
  EXPECT_TRUE(clicks.empty()) << "the press only stopped the list";
  Down({500, 700});
  Up({500, 700});
  EXPECT_EQ(clicks.size(), 1u) << "on a still list a tap is a tap";
}

TEST_F(ScrollTest, ScrollingByCode) {
  struct Step_ {
    const char* what;
    int row;         // ScrollIntoView(rows[row]); -1: ScrollTo(to)
    float to;
    float offset;
  } steps[] = {
      {"row below: its bottom at the view's bottom", 9, 0, 1000},
      {"row in view: no change", 6, 0, 1000},
      {"row above: its top at the view's top", 2, 0, 400},
      {"last row", 13, 0, 1800},
      {"to top", -1, 0, 0},
      {"clamped low", -1, -50, 0},
      {"clamped high", -1, 1e6f, 1800},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.row >= 0) sv->ScrollIntoView(rows[static_cast<size_t>(s.row)]);
    else sv->ScrollTo(s.to);
    EXPECT_FLOAT_EQ(sv->ScrollOffset(), s.offset);
    Step(world);
    EXPECT_FLOAT_EQ(sv->ScrollOffset(), s.offset);
    EXPECT_FLOAT_EQ(sv->content->ScreenRect().y, 400 - s.offset);
  }
  // A row added just now, before any frame laid it out.
  GameObject* added = AddRow();
  sv->ScrollIntoView(added);
  EXPECT_FLOAT_EQ(sv->ScrollOffset(), 2000);
  ExpectRect(added->GetComponent<RectTransform>()->ScreenRect(), {90, 1200, 900, 200});
  sv->ScrollIntoView(canvas);  // not in the content: nothing
  EXPECT_FLOAT_EQ(sv->ScrollOffset(), 2000);
  // Fewer rows: the offset comes back within range.
  for (int i = 0; i < 10; ++i) rows[static_cast<size_t>(i)]->SetActive(false);
  Step(world);
  EXPECT_FLOAT_EQ(sv->MaxScroll(), 0);
  EXPECT_FLOAT_EQ(sv->ScrollOffset(), 0);
}

}  // namespace
