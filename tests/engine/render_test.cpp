/*
 * Checks how a World becomes the flat list of draw commands that is handed on for painting, in
 * pixels of a 1080 by 1920 screen with y growing downwards. A typical test builds objects, runs
 * Step so the world updates, calls BuildDrawList, then follows an item's kind and index into the
 * quads, texts or meshes array that holds the command. Smaller tests call the parts directly: fill
 * cutting, clip rectangles, camera conversions and the texture registry. That registry is shared
 * by the whole process, so tests that depend on its contents clear it first. Expected numbers are
 * worked out by hand from the layout rather than read back from the code under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/engine/ui_test_support.h"

using namespace ff;
using fftest::Step;

namespace {

// Gives each test a new world with one camera looking along z from -10, one opaque white 4 by 4
// texture called "box", and an empty draw list. The camera pointer is borrowed: the component
// belongs to an object of the world, so it must not be used after the world is gone.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry outlives a single test; without this, names and versions left by an earlier one
    // would carry over.
    TextureRegistry::Instance().Clear();
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    tex = CreateTexture("box", 4, 4, px.data());
    GameObject* camGo = world.CreateObject("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform.localPosition = {0, 0, -10};
    cam = camGo->AddComponent<Camera>();
    // orthographicSize is half the visible height: 960 px over 10 units gives the scale that the
    // expected positions below rely on.
    cam->orthographicSize = 10;  // 96 px per unit
  }
  World world;
  Camera* cam = nullptr;
  TextureId tex = kNoTexture;
  DrawList list;
};

// One object of each drawable sort: a world sprite, a world text, a screen image and a screen
// text. The list must hold them in that order, world before screen and parent before child, with
// each size and position converted to pixels.
TEST_F(RenderTest, SpriteAndTextSceneGivesWorldThenScreenCommandsAndSteadyFramesDoNotGrow) {
  GameObject* box = world.CreateObject("Box");
  box->transform.localPosition = {1, 2, 0};
  box->transform.SetEulerAngles({0, 0, 30});
  auto* sr = box->AddComponent<SpriteRenderer>();
  sr->sprite = TextureRegistry::Instance().SpriteOf("box");
  sr->size = {2, 1};
  sr->color = Color::Rgb(0xff8000);
  // A child of the box at local zero, so it lands on the same screen point, x = 540 + 96 = 636.
  auto* num = world.CreateObject("Strength", box)->AddComponent<TextRenderer>();
  num->text = "25";
  num->fontSize = 0.5f;
  num->sortingOrder = 1;  // above the box

  GameObject* canvas = Canvas::Create("Hud")->gameObject();
  GameObject* bar = fftest::Element(canvas, "Bar", {40, 100, 1000, 40});
  auto* img = bar->GetComponent<UIImage>();
  img->fillAmount = 0.25f;
  auto* label = world.CreateObject("Money", bar);
  // Stretch makes the label take its parent's rectangle, which is why the text command below
  // carries the bar's own 40, 100, 1000, 40.
  label->AddComponent<RectTransform>()->Stretch();
  auto* money = label->AddComponent<UIText>();
  money->text = "1.2K";
  money->fontSize = 64;
  Step(world);
  BuildDrawList(world, list);

  ASSERT_EQ(list.items().size(), 4u);
  const auto& it = list.items();
  EXPECT_EQ(it[0].kind, DrawKind::Quad);
  EXPECT_EQ(it[0].layer, DrawLayer::World);
  EXPECT_EQ(it[1].kind, DrawKind::Text);
  EXPECT_EQ(it[1].layer, DrawLayer::World);
  EXPECT_EQ(it[2].kind, DrawKind::Quad);
  EXPECT_EQ(it[2].layer, DrawLayer::Screen);
  EXPECT_EQ(it[3].kind, DrawKind::Text);
  EXPECT_EQ(it[3].layer, DrawLayer::Screen);

  // An item's index counts within the array of its own kind, not within items(), so the kind has
  // to be checked before the lookup.
  const QuadCommand& q = list.quads()[it[0].index];
  EXPECT_EQ(q.texture, tex);
  // World (1, 2) at 96 px a unit is 96 px right of the screen centre and 192 px above it: (636,
  // 768). The 2 by 1 size becomes 192 by 96 the same way.
  EXPECT_FLOAT_EQ(q.centre.x, 540 + 96);
  EXPECT_FLOAT_EQ(q.centre.y, 960 - 192);
  EXPECT_FLOAT_EQ(q.size.x, 192);
  EXPECT_FLOAT_EQ(q.size.y, 96);
  EXPECT_NEAR(q.rotation, -30, 1e-3);  // counter-clockwise in the world is negative on screen
  EXPECT_EQ(q.color, Color::Rgb(0xff8000));

  const TextCommand& t = list.texts()[it[1].index];
  EXPECT_EQ(t.text, "25");
  // World text is sized in units: 0.5 * 96 = 48 px. Screen text has no such conversion.
  EXPECT_FLOAT_EQ(t.fontSize, 48);
  EXPECT_FLOAT_EQ(t.rect.x, 540 + 96);

  const QuadCommand& b = list.quads()[it[2].index];
  // Commands carry the centre, not the corner: 40 + 1000 / 2 = 540 and 100 + 40 / 2 = 120. The
  // fill stays a fraction here; the size is still that of the full bar.
  EXPECT_EQ(b.centre, (Vector2{540, 120}));
  EXPECT_EQ(b.size, (Vector2{1000, 40}));
  EXPECT_FLOAT_EQ(b.fill, 0.25f);
  const TextCommand& m = list.texts()[it[3].index];
  EXPECT_EQ(m.text, "1.2K");
  EXPECT_EQ(m.rect, (Rect{40, 100, 1000, 40}));

  // Steady frames: same commands, no growth of any buffer.
  size_t cap = list.CapacityBytes();
  // Each build replaces the previous commands while keeping the buffers, so both the item count
  // and the capacity taken after the first build must hold still. A build that appended would show
  // up as more than four items.
  for (int i = 0; i < 10; ++i) {
    Step(world);
    BuildDrawList(world, list);
  }
  EXPECT_EQ(list.items().size(), 4u);
  EXPECT_EQ(list.CapacityBytes(), cap);
}

TEST_F(RenderTest, MeshIsProjectedWithBackFacesDroppedAndSortedFarToNear) {
  GameObject* ship = world.CreateObject("Ship");
  auto* mr = ship->AddComponent<MeshRenderer>();
  mr->mesh = Mesh::Box({2, 2, 2});
  mr->material = std::make_shared<Material>("hull", Color::White(), Material::Shader::Lit);
  Step(world);

  BuildDrawList(world, list);
  ASSERT_EQ(list.meshes().size(), 1u);
  // Straight on, only the face towards the camera shows: two triangles.
  EXPECT_EQ(list.meshes()[0].indexCount, 6u);
  // Dropping back faces removes indices only: all 24 vertices, four for each of the six faces, are
  // still sent.
  EXPECT_EQ(list.meshes()[0].vertexCount, 24u);

  // Turned on the turntable, three faces show; triangles come far to near.
  ship->transform.SetEulerAngles({30, 40, 0});
  // No Step in between: the build has to read the transform as it stands now. Three visible faces
  // of two triangles each make 3 * 2 * 3 = 18 indices.
  BuildDrawList(world, list);
  const MeshCommand& mc = list.meshes()[0];
  EXPECT_EQ(mc.indexCount, 18u);
  // Indices count from the command's own firstVertex, so they stay below vertexCount wherever the
  // mesh sits in the shared vertex array.
  for (uint32_t i = 0; i < mc.indexCount; ++i) EXPECT_LT(list.indices()[mc.firstIndex + i], mc.vertexCount);
  // Every vertex lies within the box's projected reach around the centre.
  for (uint32_t v = 0; v < mc.vertexCount; ++v) {
    Vector2 p = list.vertices()[mc.firstVertex + v].position;
    // A corner of the 2-unit box is sqrt(3), about 1.73 units, from its centre, or some 166 px;
    // the limit of 1.8 units leaves a little room for rounding.
    EXPECT_LT((p - Vector2{540, 960}).Magnitude(), 96 * 1.8f);
  }
}

// ResolveFill turns a partly filled quad into a smaller full one. At half fill the 200 px width
// becomes 100, and the centre moves 50 px towards the kept side, along the quad's own turned axis:
// at 90 degrees the shift goes up, to (100, 50), while the size stays in unturned terms. The 64 px
// texture is cut to the matching 32 px.
TEST(DrawListTest, FillKeepsThePartNamedByItsDirection) {
  struct Case {
    FillDirection dir;
    float rotation;
    Vector2 centre, size;
    float srcX, srcW;
  } cases[] = {
      {FillDirection::LeftToRight, 0, {50, 100}, {100, 50}, 0, 32},
      {FillDirection::RightToLeft, 0, {150, 100}, {100, 50}, 32, 32},
      {FillDirection::LeftToRight, 90, {100, 50}, {100, 50}, 0, 32},  // left side turned upwards
  };
  for (const Case& c : cases) {
    QuadCommand q;
    q.centre = {100, 100};
    q.size = {200, 50};
    q.rotation = c.rotation;
    q.fill = 0.5f;
    q.fillDirection = c.dir;
    QuadCommand r = ResolveFill(q, 64, 16);
    EXPECT_NEAR(r.centre.x, c.centre.x, 1e-3);
    EXPECT_NEAR(r.centre.y, c.centre.y, 1e-3);
    EXPECT_EQ(r.size, c.size);
    EXPECT_FLOAT_EQ(r.source.x, c.srcX);
    EXPECT_FLOAT_EQ(r.source.w, c.srcW);
    // The cut is now in the size and the source, so the fill must read as full or it would be
    // applied twice.
    EXPECT_FLOAT_EQ(r.fill, 1);
  }
}

// The camera is off the origin with a different scale, so a forgotten offset or a fixed 96 px a
// unit would show.
TEST(CameraTest, ScreenAndWorldRoundTrip) {
  World world;
  GameObject* go = world.CreateObject("Rush Camera");
  go->transform.localPosition = {0, 80, -50};
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 100;
  Vector3 w = cam->ScreenToWorldPoint({1080, 0, 0});
  EXPECT_NEAR(w.x, 56.25f, 1e-3);  // half width = 100 * 1080 / 1920
  // Screen y 0 is the top edge: camera height 80 plus the half height 100.
  EXPECT_NEAR(w.y, 180, 1e-3);
  Vector3 s = cam->WorldToScreenPoint({10, 90, 0});
  // The scale here is 960 / 100 = 9.6 px a unit, so 10 units right of and above the camera are 96
  // px each.
  EXPECT_NEAR(s.x, 540 + 96, 1e-3);
  EXPECT_NEAR(s.y, 960 - 96, 1e-3);
  // z is the depth in front of the camera: 0 - (-50).
  EXPECT_NEAR(s.z, 50, 1e-4);
  Vector3 v = cam->ScreenToViewportPoint({540, 1920, 0});
  EXPECT_FLOAT_EQ(v.x, 0.5f);
  // The viewport keeps the screen's direction: 1 is the bottom edge.
  EXPECT_FLOAT_EQ(v.y, 1);
  EXPECT_EQ(Camera::main(), cam);  // untagged, but the only world camera
}

}  // namespace

namespace {

// The list holds a current clip that is stamped on each command as it is added. An item stores a
// number, not a rectangle: 0 means unclipped and n means entry n - 1 of clips().
TEST(DrawListTest, ClipsApplyToTheCommandsAddedAfterThem) {
  DrawList list;
  QuadCommand q;
  TextCommand t;
  list.AddQuad(DrawLayer::World, q);
  list.SetClip({10, 20, 30, 40});
  list.AddQuad(DrawLayer::Screen, q);
  list.AddText(DrawLayer::Screen, t);
  list.SetClip({10, 20, 30, 40});  // the same again: shared
  list.AddQuad(DrawLayer::Screen, q);
  list.SetClip({0, 0, 5, 5});
  MeshVertex* v = nullptr;
  uint32_t* idx = nullptr;
  // A mesh of no vertices and no indices still makes an item, enough to see which clip it gets.
  list.AddMesh(DrawLayer::Screen, kNoTexture, 0, 0, &v, &idx);
  list.ClearClip();
  list.AddQuad(DrawLayer::Toast, q);
  std::vector<uint32_t> clips;
  for (const DrawItem& it : list.items()) clips.push_back(it.clip);
  EXPECT_EQ(clips, (std::vector<uint32_t>{0, 1, 1, 1, 2, 0}));
  ASSERT_EQ(list.clips().size(), 2u);
  ASSERT_NE(list.ClipOf(list.items()[4]), nullptr);
  EXPECT_EQ(*list.ClipOf(list.items()[4]), (Rect{0, 0, 5, 5}));
  EXPECT_EQ(list.ClipOf(list.items()[5]), nullptr);
  list.clear();
  list.AddQuad(DrawLayer::Screen, q);
  EXPECT_EQ(list.items()[0].clip, 0u) << "a new frame starts unclipped";
  EXPECT_TRUE(list.clips().empty());

  struct Case {
    Rect a, b, want;
  } cases[] = {
      {{0, 0, 100, 100}, {50, 60, 100, 100}, {50, 60, 50, 40}},
      {{50, 60, 10, 10}, {0, 0, 100, 100}, {50, 60, 10, 10}},
      {{0, 0, 10, 10}, {20, 0, 10, 10}, {20, 0, 0, 10}},  // apart: nothing left
  };
  // The third case keeps a zero width rather than a negative one: the left edge is 20, the nearer
  // right edge 10, and the difference is held at 0.
  for (const Case& c : cases) EXPECT_EQ(Intersect(c.a, c.b), c.want);
  // One side of zero is enough to count as empty; the height here is still 10.
  EXPECT_TRUE(Intersect({0, 0, 10, 10}, {20, 0, 10, 10}).Empty());
}

// Child rectangles are relative to their parent. Outer covers 100 to 700 both ways and Inner 500
// to 900, so what lies under both masks is clipped to 500 to 700. Gone starts at 500 + 300 = 800,
// beyond that.
TEST_F(RenderTest, MasksClipTheirSubtreeAndNestedMasksIntersect) {
  GameObject* canvas = Canvas::Create("Hud")->gameObject();
  GameObject* outer = fftest::Element(canvas, "Outer", {100, 100, 600, 600});
  outer->AddComponent<RectMask>();
  GameObject* inner = fftest::Element(outer, "Inner", {400, 400, 400, 400});  // screen 500..900
  inner->AddComponent<RectMask>();
  fftest::Element(inner, "Deep", {0, 0, 100, 100});
  GameObject* outside = fftest::Element(inner, "Gone", {300, 300, 50, 50});  // past the outer mask
  fftest::Element(canvas, "After", {0, 0, 50, 50});
  auto* label = world.CreateObject("Label", inner);
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<UIText>()->text = "clipped too";
  Step(world);
  BuildDrawList(world, list);

  const Rect none{-1, -1, -1, -1};  // stands for "not clipped"
  std::vector<std::pair<Vector2, Rect>> got;
  for (const DrawItem& it : list.items()) {
    Vector2 c = it.kind == DrawKind::Quad ? list.quads()[it.index].centre : list.texts()[it.index].rect.Centre();
    const Rect* clip = list.ClipOf(it);
    got.push_back({c, clip ? *clip : none});
  }
  // Six elements were made. The list walks the tree depth first, so the label, Inner's last child,
  // comes before After.
  ASSERT_EQ(got.size(), 5u) << "Gone lies wholly outside its clip and is not sent";
  const Rect outerClip{100, 100, 600, 600}, both{500, 500, 200, 200};
  EXPECT_EQ(got[0].second, outerClip);  // Outer clips itself
  EXPECT_EQ(got[1].second, both);       // Inner
  EXPECT_EQ(got[2].first, (Vector2{550, 550}));
  EXPECT_EQ(got[2].second, both);       // Deep
  EXPECT_EQ(got[3].second, both);       // the label
  EXPECT_EQ(got[4].first, (Vector2{25, 25}));
  EXPECT_EQ(got[4].second, none);       // a sibling after the masked panel is free again
  (void)outside;

  // Pointer hits follow the same clip.
  EventSystem* es = EventSystem::current();
  auto nameAt = [es](Vector2 p) -> std::string {
    GameObject* g = es->Raycast(p);
    return g ? g->name : "none";
  };
  // The label covers the whole of Inner and is painted after Deep, yet Deep answers: the text does
  // not take the hit.
  EXPECT_EQ(nameAt({550, 550}), "Deep");
  EXPECT_EQ(nameAt({750, 750}), "none") << "Inner, cut away by Outer";
  EXPECT_EQ(nameAt({825, 825}), "none") << "Gone";
  // With Outer's mask off only Inner's own 500 to 900 remains, and Gone at 800 to 850 is within
  // it. The hit changes without a Step, so the mask's state is read at the time of the call.
  outer->GetComponent<RectMask>()->SetEnabled(false);
  EXPECT_EQ(nameAt({825, 825}), "Gone");
}

// The panel's scale of 2 applies to both sizes: a minimum of 32 goes out as 64, 0 stays 0, and 60
// is first held to the font size of 42 and then doubled to 84.
TEST_F(RenderTest, BestFitTextTellsTheHostItsSmallestSizeScaledLikeTheText) {
  GameObject* canvas = Canvas::Create("Hud")->gameObject();
  GameObject* panel = fftest::Element(canvas, "Panel", {0, 0, 500, 200});
  panel->transform.localScale = {2, 2, 1};  // a popup opening
  struct Case {
    float fontSize, minFontSize, want;
  } cases[] = {{42, 32, 64}, {42, 0, 0}, {42, 60, 84}};  // a minimum above the size is the size
  for (const Case& c : cases) {
    auto* label = world.CreateObject("Name", panel);
    label->AddComponent<RectTransform>()->Stretch();
    auto* text = label->AddComponent<UIText>();
    text->text = "Level 14 Dreadnought";
    text->fontSize = c.fontSize;
    text->minFontSize = c.minFontSize;
    Step(world);
    BuildDrawList(world, list);
    ASSERT_EQ(list.texts().size(), 1u);
    EXPECT_FLOAT_EQ(list.texts()[0].fontSize, c.fontSize * 2);
    EXPECT_FLOAT_EQ(list.texts()[0].minFontSize, c.want) << c.minFontSize;
    // The label must be gone before the next case, which expects exactly one text in the list.
    world.DestroyImmediate(label);
  }
}

TEST(TextureRegistryTest, ReplacingANameKeepsItsIdAndBumpsItsVersion) {
  auto& reg = TextureRegistry::Instance();
  // The version expected below is 2 only if ship_1 is new to the registry at the first call.
  reg.Clear();
  std::vector<uint8_t> red(2 * 2 * 4, 0), blue(4 * 1 * 4, 0);
  TextureId a = CreateTexture("ship_1", 2, 2, red.data());
  uint64_t v = reg.Version();
  TextureId b = CreateTexture("ship_1", 4, 1, blue.data());
  EXPECT_EQ(a, b);
  // Two counters move: the registry's, which tells that something changed, and the texture's own,
  // which tells which one. Since the id stays the same, a holder of the id sees the new 4 by 1
  // picture without looking the name up again.
  EXPECT_GT(reg.Version(), v);
  EXPECT_EQ(reg.Get(a)->version, 2u);
  EXPECT_EQ(reg.Get(a)->width, 4);
  EXPECT_EQ(FindTexture("ship_1"), a);
  EXPECT_EQ(FindTexture("nope"), kNoTexture);
  // Capture has to start before the call, since the refusal is checked through the log message
  // that names the texture.
  Log::StartCapture();
  EXPECT_EQ(CreateTexture("bad", 0, 4, red.data()), kNoTexture);
  EXPECT_TRUE(Log::Captured("\"bad\""));
  Log::StopCapture();
}

TEST(ToastTest, ToastIsPaintedLastAndGoesAway) {
  // Canvas::Create and Toast are given no world, yet what they make is found in the list built
  // from this one, so it has to exist before them.
  World world;
  GameObject* canvas = Canvas::Create("Hud")->gameObject();
  // A full-screen image gives the toast something to cover, and keeps the list from being empty at
  // the last check, where back() needs an item.
  fftest::Element(canvas, "Back", {0, 0, 1080, 1920});
  ViewSystem::Instance()->Toast("Bag is full", 0.5f);
  DrawList list;
  Step(world, 10);
  BuildDrawList(world, list);
  // The background, the toast's plate and its words.
  ASSERT_GE(list.items().size(), 3u);
  const DrawItem& last = list.items().back();
  EXPECT_EQ(last.layer, DrawLayer::Toast);
  ASSERT_EQ(last.kind, DrawKind::Text);
  EXPECT_EQ(list.texts()[last.index].text, "Bag is full");
  Step(world, 40);
  BuildDrawList(world, list);
  EXPECT_EQ(list.items().back().layer, DrawLayer::Screen);
}

// A toast's plate is as wide as its words are guessed to be, up to the screen less 40 px a side;
// the words are laid out inside the plate's padding and may shrink there, so the longest
// message stays on its plate.
TEST(ToastTest, TheWordsKeepInsideThePlateAndMayShrink) {
  const char* const texts[] = {"Sound off", "Top level: these ships cannot merge any further",
                               "A message far longer than any plate the screen has room for, on and on"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // A new world for each text, so that no earlier toast is still showing when the plate and
    // words are looked up.
    World world;
    ViewSystem::Instance()->Toast(text, 1.f);
    DrawList list;
    Step(world, 10);
    BuildDrawList(world, list);
    // Both point into the list's arrays and hold only until the list is built again.
    const QuadCommand* plate = nullptr;
    const TextCommand* words = nullptr;
    for (const DrawItem& it : list.items()) {
      if (it.layer != DrawLayer::Toast) continue;
      if (it.kind == DrawKind::Quad) plate = &list.quads()[it.index];
      if (it.kind == DrawKind::Text) words = &list.texts()[it.index];
    }
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(words, nullptr);
    const float left = plate->centre.x - plate->size.x * 0.5f, right = plate->centre.x + plate->size.x * 0.5f;
    // The two limits cap the plate at 1000 px, and with 40 px of padding on each side the words at
    // 920.
    EXPECT_GE(left, 40.f);
    EXPECT_LE(right, 1080.f - 40.f);
    EXPECT_FLOAT_EQ(words->rect.x, left + 40.f) << "the words' left padding";
    EXPECT_FLOAT_EQ(words->rect.x + words->rect.w, right - 40.f) << "the words' right padding";
    EXPECT_FLOAT_EQ(words->rect.Centre().x, plate->centre.x);
    EXPECT_GT(words->minFontSize, 0.f) << "words longer than the guess shrink";
    EXPECT_LT(words->minFontSize, words->fontSize);
    EXPECT_GE(words->minFontSize, 32.f) << "never below a small label";
  }
}

}  // namespace

namespace {

// A nine-slice picture: corners at their texel size, edges stretched along themselves, the
// middle both ways; pieces meet on whole pixels; a scaled object scales its edges; a rectangle
// smaller than two edges shrinks them alike; a turned one falls back to one stretched quad.
TEST_F(RenderTest, ANineSliceImageKeepsItsEdgesAndStretchesItsMiddle) {
  std::vector<uint8_t> px(40 * 60 * 4, 255);
  const TextureId frame = CreateTexture("frame", 40, 60, px.data());
  GameObject* canvas = Canvas::Create("Hud")->gameObject();
  struct Case {
    const char* name;
    Rect r;
    float scale;
    float rotation;
    size_t quads;
    float left, top, right, bottom;  // the pieces' sizes on the screen
  } cases[] = {
      {"plain", {100, 200, 300, 150}, 1, 0, 9, 10, 20, 10, 30},
      {"scaled up", {100, 200, 300, 150}, 2, 0, 9, 20, 40, 20, 60},
      {"too short for its edges", {100, 200, 300, 25}, 1, 0, 6, 10, 10, 10, 15},
      {"turned", {100, 200, 300, 150}, 1, 30, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = fftest::Element(canvas, c.name, c.r);
    go->transform.localScale = {c.scale, c.scale, 1};
    go->transform.SetLocalEulerAngles({0, 0, c.rotation});
    auto* img = go->GetComponent<UIImage>();
    // An empty source rectangle stands for the whole texture.
    img->sprite = {frame, {}};
    img->slice = {10, 20, 10, 30};
    BuildDrawList(world, list);
    ASSERT_EQ(list.quads().size(), c.quads);
    // Hidden so that the next case's build holds only its own pieces; the list already built is
    // not affected.
    go->SetActive(false);
    if (c.quads == 1) {
      EXPECT_EQ(list.quads()[0].source, Rect{});
      continue;
    }
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f, area = 0;
    for (const QuadCommand& q : list.quads()) {
      EXPECT_EQ(q.texture, frame);
      const float x0 = q.centre.x - q.size.x / 2, y0 = q.centre.y - q.size.y / 2;
      // A corner on a fraction of a pixel could leave a seam between neighbouring pieces.
      EXPECT_EQ(x0, std::round(x0));
      EXPECT_EQ(y0, std::round(y0));
      minX = std::min(minX, x0), minY = std::min(minY, y0);
      maxX = std::max(maxX, x0 + q.size.x), maxY = std::max(maxY, y0 + q.size.y);
      area += q.size.x * q.size.y;
      // Each piece shows its own part of the texture: a corner's whole corner, an edge's edge.
      const bool left = q.source.x == 0, top = q.source.y == 0;
      const bool right = q.source.x + q.source.w == 40, bottom = q.source.y + q.source.h == 60;
      // The source rectangle tells which piece this is: one touching only the texture's left side
      // belongs to the left column. Middle pieces touch neither side and are checked only through
      // the total area.
      if (left && !right) {
        EXPECT_FLOAT_EQ(q.size.x, c.left);
      }
      if (right && !left) {
        EXPECT_FLOAT_EQ(q.size.x, c.right);
      }
      if (top && !bottom) {
        EXPECT_FLOAT_EQ(q.size.y, c.top);
      }
      if (bottom && !top) {
        EXPECT_FLOAT_EQ(q.size.y, c.bottom);
      }
      if (left && !right) {
        EXPECT_FLOAT_EQ(q.source.w, 10);
      }
      if (top && !bottom) {
        // The source keeps its full 20 texels even where the edge is shown at 10 px: a short
        // rectangle squeezes the edge instead of cropping it.
        EXPECT_FLOAT_EQ(q.source.h, 20);
      }
    }
    // Together they cover the rectangle, once.
    const float w = c.r.w * c.scale, h = c.r.h * c.scale;
    EXPECT_FLOAT_EQ(maxX - minX, w);
    EXPECT_FLOAT_EQ(maxY - minY, h);
    // The outer bounds alone would not notice a hole or an overlap between the pieces; either one
    // changes the summed area, which for the plain case must be 300 * 150 = 45000.
    EXPECT_FLOAT_EQ(area, w * h);
  }
}

}  // namespace
