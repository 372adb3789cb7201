#include "core/art/ship_art.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/renderer.h"
#include "host/text.h"
#include "core/game_content.h"
#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "tests/support/temp_dir.h"

namespace fftest {
namespace {

using namespace Script::Merge;
using ff::Color;
using ff::Mesh;
using ff::Vector3;

struct Level {
  int level;
  std::string icon, name;
  ShipLook look;
};

// The shipped level table, read by the game's own loader.
std::vector<Level> ShippedLevels(GameContent* out = nullptr) {
  GameContent c;
  std::string error;
  EXPECT_TRUE(LoadContent(FF_SOURCE_DIR "/content", &c, &error)) << error;
  std::vector<Level> levels;
  for (const ItemRef& item : c.allItem->itemList)
    levels.push_back({item->itemLv, item->icon, item->shipData->name, item->shipData->look});
  if (out) *out = c;
  return levels;
}

// ---- the art sheet: every level's icon and its model as the ship display shows it ----

struct SheetCell {
  size_t index;
  SDL_Rect cell, icon, model;  // screen px
};

// Two columns of cells; in each the level's name, its icon at the bag's size on a cell-coloured
// panel, and its model on the turntable beside it.
std::vector<SheetCell> SheetLayout(size_t count) {
  const int cols = 2, rows = static_cast<int>((count + 1) / 2);
  const int cellW = ff::kScreenWidth / cols, cellH = ff::kScreenHeight / rows;
  const int icon = std::min(200, cellH - 44);
  std::vector<SheetCell> out;
  for (size_t i = 0; i < count; ++i) {
    const int left = cellW * static_cast<int>(i % cols), top = cellH * static_cast<int>(i / cols);
    SheetCell c{i, {left, top, cellW, cellH}, {left + 16, top + 36, icon, icon}, {}};
    c.model = {left + icon + 32, top + 8, cellW - icon - 40, cellH - 16};
    out.push_back(c);
  }
  return out;
}

// Paints the sheet through the host's own software renderer: the icons as the bag draws them
// (textures from the registry), the models through a world camera and the engine's mesh path.
bool PaintSheet(const std::vector<Level>& levels, const Script::Merge::AllItem& all, const std::string& path) {
  ff::host::Fonts fonts;
  fonts.Open();
  ff::host::OffscreenTarget target(fonts);
  if (!target.ok()) return false;
  ff::World world;
  // The icons live in the world that paints them, as the game's session paints them into its own.
  if (ShipArt::RegisterIcons(all) != static_cast<int>(levels.size())) return false;
  ff::GameObject* camGo = world.CreateObject("Main Camera");
  camGo->transform.localPosition = {0, 0, -50};
  auto* cam = camGo->AddComponent<ff::Camera>();
  cam->orthographicSize = 10;
  cam->backgroundColor = Color::Rgb(0x121826);
  const float ppu = ff::kScreenHeight / (2 * cam->orthographicSize);

  std::vector<ff::QuadCommand> quads;
  std::vector<std::string> names;
  std::vector<ff::Rect> nameRects;
  for (const SheetCell& c : SheetLayout(levels.size())) {
    const Level& lv = levels[c.index];
    ff::QuadCommand panel;
    panel.centre = {c.icon.x + c.icon.w * 0.5f, c.icon.y + c.icon.h * 0.5f};
    panel.size = {c.icon.w + 8.f, c.icon.h + 8.f};
    panel.color = Color::Rgb(0x2c3a5c);
    quads.push_back(panel);
    ff::QuadCommand q = panel;
    q.texture = ff::FindTexture(lv.icon);
    q.size = {static_cast<float>(c.icon.w), static_cast<float>(c.icon.h)};
    q.color = Color::White();
    quads.push_back(q);
    names.push_back(std::to_string(lv.level) + " " + lv.name);
    nameRects.push_back({c.cell.x + 16.f, c.cell.y + 2.f, c.cell.w - 32.f, 32});
    // The turntable: tilted 26 degrees to show the top, turned to show the side and the nose.
    auto mesh = ShipArt::BuildMesh(lv.look, lv.level);
    float reach = 0;
    for (const Vector3& v : mesh->vertices) reach = std::max(reach, v.Magnitude());
    const float box = static_cast<float>(std::min(c.model.w, c.model.h));
    const float fill = 0.72f + 0.02f * static_cast<float>(lv.level);
    const float cx = c.model.x + c.model.w * 0.5f, cy = c.model.y + c.model.h * 0.5f;
    ff::GameObject* go = world.CreateObject(lv.icon);
    go->transform.localPosition = {(cx - ff::kScreenWidth * 0.5f) / ppu, (ff::kScreenHeight * 0.5f - cy) / ppu, 0};
    go->transform.SetRotation(ff::Quaternion::AngleAxis(-26, {1, 0, 0}) * ff::Quaternion::AngleAxis(-140, {0, 1, 0}));
    const float scale = box * fill / (2 * reach) / ppu;
    go->transform.localScale = {scale, scale, scale};
    auto* mr = go->AddComponent<ff::MeshRenderer>();
    mr->mesh = mesh;
    mr->material = std::make_shared<ff::Material>("ship", Color::White(), ff::Material::Shader::Lit);
  }
  world.Frame(1.f / 60.f);
  ff::DrawList list;
  ff::BuildDrawList(world, list);
  for (const auto& q : quads) list.AddQuad(ff::DrawLayer::Screen, q);
  for (size_t i = 0; i < names.size(); ++i) {
    ff::TextCommand t;
    t.text = names[i];
    t.fontSize = 30;
    t.rect = nameRects[i];
    t.hAlign = ff::HAlign::Left;
    t.color = Color::Rgb(0xe8ecf4);
    list.AddText(ff::DrawLayer::Screen, t);
  }
  target.renderer().Paint(list);
  return target.renderer().SavePng(path);
}

class ShipArtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::TextureRegistry::Instance().Clear();
    levels = ShippedLevels(&content);
    ASSERT_EQ(levels.size(), 14u);
  }
  void TearDown() override { ff::TextureRegistry::Instance().Clear(); }
  GameContent content;
  std::vector<Level> levels;
};

// ---- the mesh ----

// A vertex position rounded to 1e-4, for matching mirror images.
std::tuple<long, long, long> Key(Vector3 v) {
  auto r = [](float f) { return std::lround(static_cast<double>(f) * 1e4); };
  return {r(v.x), r(v.y), r(v.z)};
}

Vector3 FaceNormal(const Mesh& m, size_t t) {
  Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
  Vector3 u = b - a, w = c - a;
  Vector3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
  return n / n.Magnitude();
}

// Sum of the tetrahedra from the origin to each triangle: the enclosed volume when faces point
// out, negative for a surface turned inside out.
double SignedVolume(const Mesh& m) {
  double v = 0;
  for (size_t t = 0; t < m.triangles.size(); t += 3) {
    Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
    v += (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  return v;
}

TEST_F(ShipArtTest, EveryLevelIsOneValidFlatShadedMeshSymmetricAboutItsLongAxis) {
  for (const Level& lv : levels) {
    SCOPED_TRACE("level " + std::to_string(lv.level));
    auto m = ShipArt::BuildMesh(lv.look, lv.level);
    ASSERT_TRUE(m->Valid());
    ASSERT_FALSE(m->triangles.empty());
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    EXPECT_EQ(m->colors.size(), m->vertices.size());
    EXPECT_EQ(m->emission.size(), m->vertices.size());
    EXPECT_FALSE(m->doubleSided) << "closed parts: back faces can be dropped";
    // Flat facets whose stored normal agrees with the winding: the screen culls by winding and
    // lights by the normal, so a part wound the wrong way would vanish or light inside out.
    int glowing = 0;
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      Vector3 n = FaceNormal(*m, t);
      for (int k = 0; k < 3; ++k) {
        Vector3 vn = m->normals[m->triangles[t + k]];
        ASSERT_GT(n.x * vn.x + n.y * vn.y + n.z * vn.z, 0.999f) << "triangle " << t / 3;
      }
      glowing += m->emission[m->triangles[t]] >= 0.9f;
    }
    EXPECT_GT(glowing, 0) << "engines and windows glow";
    // Faces point out: the volume the triangles enclose, signed by their winding, is positive
    // (a part turned inside out counts against it).
    EXPECT_GT(SignedVolume(*m), 0.0);
    // Every vertex has its mirror image across x = 0, and as many lie left as right.
    std::multiset<std::tuple<long, long, long>> keys;
    int left = 0, right = 0;
    for (const Vector3& v : m->vertices) {
      keys.insert(Key(v));
      left += v.x < -1e-4f;
      right += v.x > 1e-4f;
    }
    EXPECT_EQ(left, right);
    for (const Vector3& v : m->vertices)
      ASSERT_TRUE(keys.count(Key({-v.x, v.y, v.z}))) << "no mirror image of " << v.x << "," << v.y << "," << v.z;
    // Centred on the origin along its length, nose to +z.
    float zMin = 1e9f, zMax = -1e9f;
    for (const Vector3& v : m->vertices) {
      zMin = std::min(zMin, v.z);
      zMax = std::max(zMax, v.z);
    }
    EXPECT_NEAR(zMin + zMax, 0, 1e-4);
  }
}

struct Box {
  Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  Vector3 Size() const { return hi - lo; }
};
Box BoundsOf(const Mesh& m) {
  Box b;
  for (const Vector3& v : m.vertices) {
    b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
    b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
  }
  return b;
}

TEST_F(ShipArtTest, EveryLevelIsBiggerThanTheOneBefore) {
  for (size_t i = 1; i < levels.size(); ++i) {
    const Level &a = levels[i - 1], &b = levels[i];
    SCOPED_TRACE("level " + std::to_string(a.level) + " to " + std::to_string(b.level));
    auto ma = ShipArt::BuildMesh(a.look, a.level), mb = ShipArt::BuildMesh(b.look, b.level);
    Vector3 sa = BoundsOf(*ma).Size(), sb = BoundsOf(*mb).Size();
    // Never smaller in any direction, more parts every level.
    EXPECT_GE(sb.x, sa.x);
    EXPECT_GE(sb.y, sa.y);
    EXPECT_GE(sb.z, sa.z);
    EXPECT_GT(mb->triangles.size(), ma->triangles.size());
    // A longer hull at every hull step, and the ship's box grows at every level.
    if (b.look.hullSegments > a.look.hullSegments) {
      EXPECT_GT(sb.z, sa.z + 0.3f);
    }
    EXPECT_GT(sb.x * sb.y * sb.z, sa.x * sa.y * sa.z * 1.02f);
    EXPECT_GT(SignedVolume(*mb), SignedVolume(*ma) * 1.05);
  }
}

// FNV-1a over the bytes of every attribute array.
uint64_t Checksum(const Mesh& m) {
  uint64_t h = 1469598103934665603ull;
  auto feed = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  feed(m.vertices.data(), m.vertices.size() * sizeof(Vector3));
  feed(m.normals.data(), m.normals.size() * sizeof(Vector3));
  feed(m.colors.data(), m.colors.size() * sizeof(Color));
  feed(m.emission.data(), m.emission.size() * sizeof(float));
  feed(m.triangles.data(), m.triangles.size() * sizeof(uint32_t));
  return h;
}

TEST_F(ShipArtTest, MeshesAreTheSameBytesOnEveryRun) {
  // Recorded from the shipped looks. A change here changes every player's ships: update the
  // table only on purpose, after looking at the sheet (FF_WRITE_ART_SHEET).
  const uint64_t kExpected[14] = {
      0x456ad101c2c7699bull, 0xc15a9adf1b899142ull, 0x7edc6feb88635fb6ull,
      0x2e5ee3c0cf058a32ull, 0x52e634bb4a5dde2aull, 0xccbdbb4638a4657full,
      0x31ed2679e95bd58bull, 0x85109cb750da9c6bull, 0x72e93414051a55eeull,
      0x026407e2161ba67aull, 0xf110359673933ea2ull, 0x11a9db49067c11ebull,
      0x58e74938c1c33666ull, 0x89c4986f312ecba2ull,
  };
  for (size_t i = 0; i < levels.size(); ++i) {
    const Level& lv = levels[i];
    uint64_t sum = Checksum(*ShipArt::BuildMesh(lv.look, lv.level));
    EXPECT_EQ(sum, Checksum(*ShipArt::BuildMesh(lv.look, lv.level))) << "level " << lv.level;
    EXPECT_EQ(sum, kExpected[i]) << "level " << lv.level << ": 0x" << std::hex << sum << "ull";
  }
}

TEST_F(ShipArtTest, OddLooksAndLevelsStillGiveASoundShip) {
  const struct {
    ShipLook look;
    int level;
  } cases[] = {
      {{0, 0, 0, 0}, 1},       {{-3, -1, -5, -2}, -7}, {{1, 1, 1, 0}, 0},
      {{40, 40, 40, 40}, 999}, {{2, 3, 5, 9}, 20},
  };
  for (const auto& c : cases) {
    auto m = ShipArt::BuildMesh(c.look, c.level);
    EXPECT_TRUE(m->Valid());
    EXPECT_FALSE(m->triangles.empty());
    for (const Vector3& v : m->vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    std::vector<uint8_t> px = ShipArt::RenderIcon(c.look, c.level);
    EXPECT_EQ(px.size(), static_cast<size_t>(ShipArt::kIconSize * ShipArt::kIconSize * 4));
  }
}

TEST_F(ShipArtTest, HaloAndTrailsComeWithTheTopTiers) {
  for (const Level& lv : levels) {
    SCOPED_TRACE("level " + std::to_string(lv.level));
    ShipArt::Aura a = ShipArt::AuraOf(lv.look, lv.level);
    EXPECT_EQ(a.halo, lv.look.colourTier >= 3);
    EXPECT_EQ(a.trail > 0, lv.look.colourTier >= 2);
    if (a.halo) {
      auto mesh = ShipArt::BuildMesh(lv.look, lv.level);
      float reach = 0;
      for (const Vector3& v : mesh->vertices) reach = std::max(reach, v.Magnitude());
      EXPECT_GT(a.radius, reach) << "the halo reaches past the hull";
      EXPECT_GT(a.color.a, 0);
    }
    // One trail start per engine nozzle, mirrored like the ship, all behind the middle.
    const int kNozzles[] = {0, 1, 2, 3, 5};
    int nozzles = kNozzles[std::clamp(lv.look.engines, 1, 4)];
    EXPECT_EQ(static_cast<int>(a.exhausts.size()), nozzles);
    for (const Vector3& e : a.exhausts) EXPECT_LT(e.z, 0);
  }
}

// ---- icons ----

struct Icon {
  std::vector<uint8_t> px;
  int Alpha(int x, int y) const { return px[(static_cast<size_t>(y) * ShipArt::kIconSize + static_cast<size_t>(x)) * 4 + 3]; }
};

std::vector<std::string> IconNamesInLevelsJson() {
  std::ifstream f(FF_SOURCE_DIR "/content/levels.json");
  nlohmann::json doc = nlohmann::json::parse(f);
  std::vector<std::string> names;
  for (const auto& e : doc.at("levels")) names.push_back(e.at("icon").get<std::string>());
  return names;
}

TEST_F(ShipArtTest, EveryLevelsIconIsRegisteredUnderItsNameFromLevelsJson) {
  std::vector<std::string> names = IconNamesInLevelsJson();
  ASSERT_EQ(names.size(), levels.size());
  EXPECT_EQ(ShipArt::RegisterIcons(*content.allItem), static_cast<int>(names.size()));
  auto& reg = ff::TextureRegistry::Instance();
  EXPECT_EQ(reg.All().size(), names.size()) << "one texture per level, nothing else";
  std::vector<ff::TextureId> ids;
  for (size_t i = 0; i < names.size(); ++i) {
    ff::TextureId id = reg.Find(names[i]);
    ASSERT_NE(id, ff::kNoTexture) << names[i];
    const ff::TextureInfo* t = reg.Get(id);
    EXPECT_EQ(t->width, ShipArt::kIconSize);
    EXPECT_EQ(t->height, ShipArt::kIconSize);
    // The registered picture is the level's own icon.
    EXPECT_EQ(t->pixels, ShipArt::RenderIcon(levels[i].look, levels[i].level)) << names[i];
    ids.push_back(id);
  }
  // Again (a content reload): same ids, new versions.
  EXPECT_EQ(ShipArt::RegisterIcons(*content.allItem), static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(reg.Find(names[i]), ids[i]);
    EXPECT_EQ(reg.Get(ids[i])->version, 2u);
  }
}

TEST_F(ShipArtTest, ItemsWithoutAShipOrAnIconNameAreSkipped) {
  AllItem items;
  auto good = std::make_shared<ItemData_SO>(*content.allItem->itemList[0]);
  auto noShip = std::make_shared<ItemData_SO>(*content.allItem->itemList[1]);
  noShip->shipData = nullptr;
  auto noName = std::make_shared<ItemData_SO>(*content.allItem->itemList[2]);
  noName->icon.clear();
  items.itemList = {noShip, nullptr, noName, good};
  EXPECT_EQ(ShipArt::RegisterIcons(items), 1);
  EXPECT_EQ(ff::TextureRegistry::Instance().All().size(), 1u);
  EXPECT_NE(ff::FindTexture(good->icon), ff::kNoTexture);
  EXPECT_EQ(ff::FindTexture(noShip->icon), ff::kNoTexture);
}

TEST_F(ShipArtTest, IconsHaveATransparentBackgroundAndTheShipInTheMiddle) {
  const int n = ShipArt::kIconSize;
  for (const Level& lv : levels) {
    SCOPED_TRACE("level " + std::to_string(lv.level));
    Icon icon{ShipArt::RenderIcon(lv.look, lv.level)};
    ASSERT_EQ(icon.px.size(), static_cast<size_t>(n * n * 4));
    EXPECT_EQ(icon.px, ShipArt::RenderIcon(lv.look, lv.level)) << "the same pixels every time";
    // Nothing in a 3 px frame along the edges: the bag cell shows through, glows included.
    int edge = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (x < 3 || y < 3 || x >= n - 3 || y >= n - 3) edge += icon.Alpha(x, y) > 0;
    EXPECT_EQ(edge, 0);
    // The ship: solid, about the middle, neither a speck nor a block.
    Icon plain{ShipArt::RenderIcon(lv.look, lv.level, false)};
    int solid = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (plain.Alpha(x, y) == 255) {
          ++solid;
          sx += x;
          sy += y;
        }
    EXPECT_GT(solid, n * n / 12);
    EXPECT_LT(solid, n * n / 2);
    EXPECT_NEAR(sx / solid, n / 2, n / 8);
    EXPECT_NEAR(sy / solid, n / 2, n / 8);
    // The glows only add around the ship: the plain icon's pixels are covered in the full one.
    for (size_t i = 3; i < plain.px.size(); i += 4) ASSERT_GE(icon.px[i], plain.px[i]);
  }
}

// The ship's solid outline, cropped to its box and resampled onto a g x g grid: what is left
// of its shape once size is taken away.
std::vector<bool> Silhouette(const Icon& icon, int g) {
  const int n = ShipArt::kIconSize;
  int x0 = n, y0 = n, x1 = -1, y1 = -1;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (icon.Alpha(x, y) >= 128) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  std::vector<bool> s(static_cast<size_t>(g * g), false);
  if (x1 < 0) return s;
  const int side = std::max(x1 - x0, y1 - y0) + 1;  // square crop: the aspect ratio is shape too
  const float cx = 0.5f * static_cast<float>(x0 + x1), cy = 0.5f * static_cast<float>(y0 + y1);
  for (int j = 0; j < g; ++j)
    for (int i = 0; i < g; ++i) {
      int x = static_cast<int>(cx + (static_cast<float>(i) + 0.5f - 0.5f * g) * side / g);
      int y = static_cast<int>(cy + (static_cast<float>(j) + 0.5f - 0.5f * g) * side / g);
      if (x >= 0 && y >= 0 && x < n && y < n) s[static_cast<size_t>(j * g + i)] = icon.Alpha(x, y) >= 128;
    }
  return s;
}

TEST_F(ShipArtTest, EachLevelsShapeDiffersFromTheOneBefore) {
  // On a 48 x 48 grid (coarser than the bag's 200 px cells) a player must see the change.
  const int g = 48;
  std::vector<std::vector<bool>> shapes;
  for (const Level& lv : levels) shapes.push_back(Silhouette({ShipArt::RenderIcon(lv.look, lv.level, false)}, g));
  for (size_t i = 1; i < shapes.size(); ++i) {
    int differ = 0, either = 0;
    for (size_t k = 0; k < shapes[i].size(); ++k) {
      differ += shapes[i][k] != shapes[i - 1][k];
      either += shapes[i][k] || shapes[i - 1][k];
    }
    float share = static_cast<float>(differ) / static_cast<float>(either);
    EXPECT_GT(share, 0.06f) << "levels " << i << " and " << i + 1 << " have nearly the same outline";
  }
}

// The icon's alpha mask as the bag shows it (placed and scaled by the painter, no glow): set
// where the ship or its rim covers the pixel at least half.
std::vector<bool> AlphaMask(const Icon& icon) {
  const int n = ShipArt::kIconSize;
  std::vector<bool> m(static_cast<size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) m[static_cast<size_t>(y) * n + static_cast<size_t>(x)] = icon.Alpha(x, y) >= 128;
  return m;
}

// Pixels where exactly one mask is set, over the pixels where either is.
float OutlineChange(const std::vector<bool>& a, const std::vector<bool>& b) {
  size_t differ = 0, either = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    differ += a[k] != b[k];
    either += a[k] || b[k];
  }
  return either ? static_cast<float>(differ) / static_cast<float>(either) : 0.f;
}

TEST_F(ShipArtTest, NeighbouringLevelsHaveClearlyDifferentOutlinesInTheBag) {
  // Side by side in the bag, a merge must show a new outline, not a recoloured or slightly
  // longer copy of the ship before: at least a fifth of the two outlines' union changes.
  const int n = ShipArt::kIconSize;
  std::vector<std::vector<bool>> masks;
  for (const Level& lv : levels) {
    masks.push_back(AlphaMask({ShipArt::RenderIcon(lv.look, lv.level, false)}));
    const auto solid = std::count(masks.back().begin(), masks.back().end(), true);
    EXPECT_GT(solid, n * n / 12) << "level " << lv.level << "'s icon is (nearly) blank";
  }
  for (size_t i = 1; i < masks.size(); ++i) {
    const float share = OutlineChange(masks[i - 1], masks[i]);
    EXPECT_GE(share, 0.2f) << "levels " << levels[i - 1].level << " and " << levels[i].level
                            << " share most of their outline: " << share;
  }
}

TEST_F(ShipArtTest, NoTwoIconsAreAlike) {
  std::vector<Icon> icons;
  for (const Level& lv : levels) icons.push_back({ShipArt::RenderIcon(lv.look, lv.level)});
  const size_t pixels = icons[0].px.size() / 4;
  for (size_t a = 0; a < icons.size(); ++a)
    for (size_t b = a + 1; b < icons.size(); ++b) {
      size_t differ = 0;
      for (size_t p = 0; p < pixels; ++p) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(icons[a].px[p * 4 + c] - icons[b].px[p * 4 + c]));
        differ += d > 24;
      }
      EXPECT_GT(differ, pixels / 20) << "levels " << a + 1 << " and " << b + 1;
    }
}

// ---- the sheet ----

TEST_F(ShipArtTest, SheetShowsEveryLevelsIconAndModel) {
  ASSERT_EQ(ShipArt::RegisterIcons(*content.allItem), static_cast<int>(levels.size()));
  ff::test::TempDir dir;
  // FF_WRITE_ART_SHEET=docs/ships.png writes the sheet where it is kept.
  std::string path = dir.File("ships.png");
  if (const char* want = std::getenv("FF_WRITE_ART_SHEET"); want && *want) path = want;
  ASSERT_TRUE(PaintSheet(levels, *content.allItem, path));
  SDL_Surface* raw = IMG_Load(path.c_str());
  ASSERT_TRUE(raw) << IMG_GetError();
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->w, ff::kScreenWidth);
  EXPECT_EQ(s->h, ff::kScreenHeight);
  // Every cell shows its icon on the panel and its model beside it, both painted.
  auto lit = [s](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        n += std::max({p[0], p[1], p[2]}) > 140;
      }
    return n;
  };
  auto white = [s](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        n += std::min({p[0], p[1], p[2]}) > 235;
      }
    return n;
  };
  for (const SheetCell& c : SheetLayout(levels.size())) {
    EXPECT_GT(lit(c.icon.x, c.icon.y, c.icon.x + c.icon.w, c.icon.y + c.icon.h), 1500) << "icon " << c.index + 1;
    // The ship's picture, not a blank: a missing texture paints the whole cell white.
    EXPECT_LT(white(c.icon.x, c.icon.y, c.icon.x + c.icon.w, c.icon.y + c.icon.h), c.icon.w * c.icon.h / 4)
        << "icon " << c.index + 1;
    EXPECT_GT(lit(c.model.x, c.model.y, c.model.x + c.model.w, c.model.y + c.model.h), 1500) << "model " << c.index + 1;
  }
  SDL_FreeSurface(s);
}

}  // namespace
}  // namespace fftest
