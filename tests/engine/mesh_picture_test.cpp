#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/scene.h"

using namespace ff;

namespace {

struct Picture {
  int w, h;
  std::vector<uint8_t> px;
  Picture(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px(static_cast<size_t>(w_) * h_ * 4, fill) {}
  const uint8_t* At(int x, int y) const { return &px[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4]; }
  int Alpha(int x, int y) const { return At(x, y)[3]; }
};

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// One quad facing the camera (normal -z), corners at +-s about (cx, cy) at depth z.
void AddQuad(Mesh& m, float cx, float cy, float z, float s, Color c) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  const Vector3 corners[4] = {{cx - s, cy - s, z}, {cx - s, cy + s, z}, {cx + s, cy + s, z}, {cx + s, cy - s, z}};
  for (const Vector3& v : corners) {
    m.vertices.push_back(v);
    m.colors.push_back(c);
    m.normals.push_back({0, 0, -1});
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.triangles.push_back(base + i);
}

MeshPictureView Straight(float ppu, Vector2 centre, Material::Shader shader = Material::Shader::Lit) {
  MeshPictureView v;
  v.pixelsPerUnit = ppu;
  v.centre = centre;
  v.shader = shader;
  return v;
}

TEST(MeshPicture, BoxSeenStraightOnFillsItsSquareInTheLitColour) {
  auto box = Mesh::Box({1, 1, 1});
  Picture p(64, 64);
  ASSERT_TRUE(PaintMeshPicture(*box, Straight(32, {32, 32}), p.w, p.h, p.px.data()));
  // The front face spans 16..48 on both axes; nothing else shows.
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
      ASSERT_EQ(p.Alpha(x, y), inside ? 255 : 0) << x << "," << y;
    }
  // Lit as the screen lights a face turned to the viewer.
  Color want = ShadeLit(Color::White(), {0, 0, -1}, {0, 0, -1});
  const uint8_t* c = p.At(30, 30);
  EXPECT_EQ(c[0], Byte(want.r));
  EXPECT_EQ(c[1], Byte(want.g));
  EXPECT_EQ(c[2], Byte(want.b));
}

TEST(MeshPicture, FacesTurnedAwayAreDroppedUnlessDoubleSided) {
  Mesh m;
  m.vertices = {{-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};  // anticlockwise as the camera sees it
  m.triangles = {0, 1, 2};
  for (bool both : {false, true}) {
    m.doubleSided = both;
    Picture p(32, 32);
    ASSERT_TRUE(PaintMeshPicture(m, Straight(10, {16, 16}, Material::Shader::Unlit), p.w, p.h, p.px.data()));
    EXPECT_EQ(p.Alpha(13, 13), both ? 255 : 0) << (both ? "double-sided" : "one-sided");
  }
}

TEST(MeshPicture, TheNearerSurfaceHidesTheFartherInWhicheverOrderTheyCome) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  for (bool nearFirst : {false, true}) {
    Mesh m;
    if (nearFirst) AddQuad(m, 0.3f, 0, -1, 1, blue);
    AddQuad(m, 0, 0, 0, 1, red);
    if (!nearFirst) AddQuad(m, 0.3f, 0, -1, 1, blue);
    Picture p(64, 64);
    ASSERT_TRUE(PaintMeshPicture(m, Straight(20, {32, 32}, Material::Shader::Unlit), p.w, p.h, p.px.data()));
    EXPECT_EQ(p.At(34, 32)[2], 255) << "overlap shows the nearer (blue) quad";
    EXPECT_EQ(p.At(34, 32)[0], 0);
    EXPECT_EQ(p.At(15, 32)[0], 255) << "the red quad shows where nothing is in front";
  }
}

TEST(MeshPicture, PaintsOverTheBufferWithStraightAlphaAndSmoothEdges) {
  Mesh m;
  AddQuad(m, 0, 0, 0, 1, {1, 1, 1, 1});
  AddQuad(m, 0, 0, 0.5f, 3, {1, 1, 1, 0.5f});  // a translucent sheet behind, wider
  Picture p(64, 64);
  for (size_t i = 0; i < p.px.size(); i += 4) p.px[i + 1] = p.px[i + 3] = 255;  // opaque green
  ASSERT_TRUE(PaintMeshPicture(m, Straight(10.25f, {32, 32}, Material::Shader::Unlit), p.w, p.h, p.px.data()));
  // Outside everything: the buffer as it was.
  EXPECT_EQ(p.At(0, 0)[0], 0);
  EXPECT_EQ(p.At(0, 0)[1], 255);
  // The opaque quad covers; the translucent sheet mixes half and half with the green.
  EXPECT_EQ(p.At(32, 32)[0], 255);
  EXPECT_EQ(p.At(32, 32)[1], 255);
  EXPECT_NEAR(p.At(5, 32)[0], 128, 2);
  EXPECT_EQ(p.At(5, 32)[3], 255);
  // An edge that cuts pixels in part gives a mixture there, not a staircase.
  const uint8_t* edge = p.At(42, 32);
  EXPECT_GT(edge[0], 140);
  EXPECT_LT(edge[0], 250);

  // Over a transparent buffer a half-covering colour keeps its colour at half alpha.
  Mesh half;
  AddQuad(half, 0, 0, 0, 1, {1, 0.5f, 0, 0.5f});
  Picture q(16, 16);
  ASSERT_TRUE(PaintMeshPicture(half, Straight(4, {8, 8}, Material::Shader::Unlit), q.w, q.h, q.px.data()));
  EXPECT_EQ(q.At(8, 8)[0], 255);
  EXPECT_NEAR(q.At(8, 8)[1], 128, 1);
  EXPECT_NEAR(q.Alpha(8, 8), 128, 1);
}

TEST(MeshPicture, PartsPastTheEdgesAreClipped) {
  Mesh m;
  AddQuad(m, 0, 0, 0, 10, {1, 0, 0, 1});    // far larger than the picture
  AddQuad(m, 40, 0, -1, 1, {0, 1, 0, 1});   // wholly off to the right
  AddQuad(m, -1.6f, 0, -1, 0.5f, {0, 0, 1, 1});  // half over the left edge
  Picture p(24, 16);
  ASSERT_TRUE(PaintMeshPicture(m, Straight(8, {12, 8}, Material::Shader::Unlit), p.w, p.h, p.px.data()));
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) ASSERT_EQ(p.Alpha(x, y), 255) << x << "," << y;
  EXPECT_EQ(p.At(23, 8)[0], 255) << "the right edge is the big quad's";
  EXPECT_EQ(p.At(0, 8)[2], 255) << "the left edge shows the part that is inside";
  EXPECT_EQ(p.At(0, 8)[0], 0);
  Mesh away;
  AddQuad(away, 40, 40, 0, 1, Color::White());
  Picture q(16, 16);
  EXPECT_TRUE(PaintMeshPicture(away, Straight(8, {8, 8}), q.w, q.h, q.px.data()));
  for (uint8_t b : q.px) ASSERT_EQ(b, 0);
}

TEST(MeshPicture, RefusesABrokenMeshOrSizeAndLeavesTheBufferAlone) {
  Mesh bad;
  AddQuad(bad, 0, 0, 0, 1, Color::White());
  bad.triangles.push_back(99);
  bad.triangles.push_back(0);
  bad.triangles.push_back(1);
  Picture p(16, 16, 7);
  EXPECT_FALSE(PaintMeshPicture(bad, Straight(4, {8, 8}), p.w, p.h, p.px.data()));
  Mesh wrongEmission;
  AddQuad(wrongEmission, 0, 0, 0, 1, Color::White());
  wrongEmission.emission = {1};
  EXPECT_FALSE(wrongEmission.Valid());
  EXPECT_FALSE(PaintMeshPicture(wrongEmission, Straight(4, {8, 8}), p.w, p.h, p.px.data()));
  Mesh good;
  AddQuad(good, 0, 0, 0, 1, Color::White());
  EXPECT_FALSE(PaintMeshPicture(good, Straight(4, {8, 8}), 0, 16, p.px.data()));
  EXPECT_FALSE(PaintMeshPicture(good, Straight(4, {8, 8}), 16, 16, nullptr));
  for (uint8_t b : p.px) ASSERT_EQ(b, 7);
}

// ---- the Lit shader ----

Vector3 Unit(Vector3 v) { return v / v.Magnitude(); }
float Luma(Color c) { return c.r + c.g + c.b; }

TEST(ShadeLit, KeyLightFromTheUpperLeftRimAtTheSilhouetteAndEmissionUnlit) {
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  const Vector3 toCam{0, 0, -1};
  // Facets turned up and left are lit more than those turned down and right.
  EXPECT_GT(Luma(ShadeLit(grey, Unit({-1, 1, -1}), toCam)), Luma(ShadeLit(grey, Unit({1, -1, -1}), toCam)) + 0.5f);
  // Two facets out of the key light: the one seen edge-on catches the rim light.
  EXPECT_GT(Luma(ShadeLit(grey, Unit({1, 0, -0.1f}), toCam)), Luma(ShadeLit(grey, Unit({0.5f, -0.5f, -0.7f}), toCam)) + 0.3f);
  // Emission 1 shows the colour as it is, whatever the light; alpha passes through.
  const Color glow{1, 0.4f, 0.1f, 0.8f};
  for (Vector3 n : {Vector3{0, 0, -1}, Unit({1, -1, -1}), Unit({-1, 1, -1}), Vector3{1, 0, 0}}) {
    Color c = ShadeLit(glow, n, toCam, 1);
    EXPECT_FLOAT_EQ(c.r, glow.r);
    EXPECT_FLOAT_EQ(c.g, glow.g);
    EXPECT_FLOAT_EQ(c.b, glow.b);
    EXPECT_FLOAT_EQ(c.a, glow.a);
    EXPECT_FLOAT_EQ(ShadeLit(glow, n, toCam, 0).a, glow.a);
  }
  // Part emission lies between lit and unlit.
  Color lit = ShadeLit(grey, Unit({1, -1, -1}), toCam, 0), half = ShadeLit(grey, Unit({1, -1, -1}), toCam, 0.5f);
  EXPECT_NEAR(half.r, 0.5f * (lit.r + grey.r), 1e-5);
}

// The screen and the picture shade a mesh alike, so a model and its icon agree.
TEST(ShadeLit, ScreenMeshesAndPicturesShadeTheSameWay) {
  World world;
  GameObject* camGo = world.CreateObject("Main Camera");
  camGo->transform.localPosition = {0, 0, -10};
  camGo->AddComponent<Camera>()->orthographicSize = 10;
  auto mesh = std::make_shared<Mesh>();
  AddQuad(*mesh, 0, 0, 0, 1, {0.2f, 0.5f, 0.9f, 1});
  AddQuad(*mesh, 3, 0, 0, 1, {1, 0.6f, 0.2f, 1});
  mesh->emission = {0, 0, 0, 0, 1, 1, 1, 1};  // the second quad glows
  GameObject* go = world.CreateObject("Ship");
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->mesh = mesh;
  mr->material = std::make_shared<Material>("hull", Color::White(), Material::Shader::Lit);
  world.Frame(1.f / 60.f);
  DrawList list;
  BuildDrawList(world, list);
  ASSERT_EQ(list.meshes().size(), 1u);
  const MeshCommand& mc = list.meshes()[0];
  ASSERT_EQ(mc.vertexCount, 8u);
  const MeshVertex* v = &list.vertices()[mc.firstVertex];
  const Color lit = ShadeLit({0.2f, 0.5f, 0.9f, 1}, {0, 0, -1}, {0, 0, -1});
  EXPECT_FLOAT_EQ(v[0].color.r, lit.r);
  EXPECT_FLOAT_EQ(v[0].color.b, lit.b);
  EXPECT_FLOAT_EQ(v[4].color.r, 1);  // emission: the albedo unlit
  EXPECT_FLOAT_EQ(v[4].color.g, 0.6f);
  EXPECT_FLOAT_EQ(v[4].color.b, 0.2f);

  Picture p(64, 32);
  ASSERT_TRUE(PaintMeshPicture(*mesh, Straight(8, {16, 16}), p.w, p.h, p.px.data()));
  EXPECT_EQ(p.At(16, 16)[0], Byte(v[0].color.r));
  EXPECT_EQ(p.At(16, 16)[1], Byte(v[0].color.g));
  EXPECT_EQ(p.At(16, 16)[2], Byte(v[0].color.b));
  EXPECT_EQ(p.At(40, 16)[0], 255);
  EXPECT_EQ(p.At(40, 16)[1], Byte(0.6f));
  EXPECT_EQ(p.At(40, 16)[2], Byte(0.2f));
}

}  // namespace
