// The real game, 10,000 frames on the merge screen and 10,000 in a rush run, each painted
// offscreen through the renderer the window uses (at a window's size; only the present is
// missing), with every C allocation counted and traced to the library that made it. In steady
// state a frame makes none; what remains is listed below with its reason.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "game/game_scene.h"
#include "game/loading_scene.h"
#include "core/scene_content.h"
#include "host/headless/headless_host.h"
#include "host/renderer.h"
#include "host/script.h"
#include "host/session.h"
#include "core/game_content.h"
#include "core/art/ship_art.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "rush/course/rush_content.h"
#include "rush/ship/hud_content.h"
#include "tests/support/alloc_count.h"
#include "tests/support/temp_dir.h"

namespace ff::host {
namespace {

// Allocations per library, by the first caller outside the C and C++ runtimes. Fixed storage:
// the observer runs inside malloc.
struct Tally {
  static constexpr int kMax = 32;
  const char* lib[kMax] = {};
  long count[kMax] = {};
  int used = 0;
  void Add(const char* name) {
    for (int i = 0; i < used; ++i)
      if (lib[i] == name) {
        ++count[i];
        return;
      }
    if (used < kMax) {
      lib[used] = name;
      count[used++] = 1;
    }
  }
};
Tally g_tally;
const char* g_self = nullptr;  // this executable's name as the loader knows it

bool EndsWith(const char* s, const char* tail) {
  size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && std::strcmp(s + n - m, tail) == 0;
}

void Observe(void* const* callers, int depth) {
  for (int i = 0; i < depth; ++i) {
    Dl_info info;
    if (!dladdr(callers[i], &info) || !info.dli_fname) continue;
    const char* f = info.dli_fname;
    if (EndsWith(f, "/libc.so.6") || std::strstr(f, "/libstdc++.so")) continue;
    g_tally.Add(f == g_self || std::strcmp(f, g_self) == 0 ? "the game (C++ new)" : f);
    return;
  }
  g_tally.Add("?");
}

// The game exactly as app/main.cpp starts it.
GameSetup RealGame() {
  GameSetup setup;
  setup.loadContent = [](std::string& error) {
    if (!Script::Merge::LoadAndInstallContent() || !Script::LoadAndInstallSceneContent() ||
        !Rush::LoadAndInstallRushContent() || !Rush::LoadAndInstallRushHudContent()) {
      error = "the shipped content did not load";
      return false;
    }
    if (const auto* content = Script::Merge::InstalledContent(); content && content->allItem)
      Script::Merge::ShipArt::RegisterIcons(*content->allItem);
    return true;
  };
  setup.registerScenes = [](World& world) {
    Script::RegisterLoadingScene(world);
    Script::RegisterGameScene(world);
  };
  setup.firstScene = Script::kLoadingScene;
  return setup;
}

// What still allocates, per library, and why. None of it is per frame: each comes from
// something the frame sees for the first time.
struct Allowance {
  const char* library;  // the end of its file name, or the game's own label
  double perFrame;      // at most, on average over the run
  bool text;            // made while a glyph is rasterised (see kPerGlyph)
  const char* reason;
};
constexpr Allowance kAllowed[] = {
    {"/libfreetype.so.6", 1.0, true,
     "SDL_ttf rasterising a glyph the first time it is drawn at a size; the atlas keeps it. The rush's "
     "box numbers, seen in perspective, pass through dozens of sizes (and their outlines) as they come down"},
    {"/libharfbuzz.so.0", 0.2, true, "SDL_ttf opening the font at a size not drawn before (its HarfBuzz font)"},
    {"/libSDL2-2.0.so.0", 0.25, true,
     "the glyph's surface SDL_ttf hands back, and an atlas growing to hold more glyphs of its size"},
    {"the game (C++ new)", 0.1, false, "the rush run's end, once: the game's result popup and what it shows"},
    {"/libbox2d.so.2", 0.001, false, "the run's end: the physics world's contact lists"},
    {"/libsqlite3.so.0", 0.001, false, "the run's end: the save, one committed transaction"},
};
// Allocations a first-time glyph may bring (FreeType loading and rendering it, its surface, now
// and then a new size's font and a larger atlas).
constexpr double kPerGlyph = 40;

struct Screen {
  const char* name;
  const char* reach;  // script lines that bring the game there
};

class GameFrameAllocTest : public ::testing::TestWithParam<Screen> {};

TEST_P(GameFrameAllocTest, TenThousandPaintedFramesAllocateNothingUnlisted) {
  if (!fftest::MallocCounted())
    GTEST_SKIP() << "C allocations are not counted under the sanitizers (they replace malloc themselves)";
  const Screen& screen = GetParam();
  test::TempDir dir;
  App::SetContentDir(std::string(FF_SOURCE_DIR) + "/content");
  Log::SetStderr(false);
  Options o;
  o.headless = true;
  o.dataDir = dir.path().string();
  o.seed = 7;
  o.now = DateTime::Make(2026, 12, 20, 10, 0, 0);
  std::string err;
  {
    Session session;
    ASSERT_TRUE(session.Start(o, RealGame(), err)) << err;
    std::ostringstream out;
    HeadlessHost host(session, out);
    std::istringstream script(screen.reach);
    ScriptResult r = RunScript(script, host);
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason;

    Fonts fonts;
    ASSERT_TRUE(fonts.Open());
    // A window's size on a 1024-pixel-high desktop: the letterbox scales as it does there.
    OffscreenTarget target(fonts, 540, 960);
    ASSERT_TRUE(target.ok());
    DrawList list;
    auto frame = [&] {
      host.RunFrame();
      BuildDrawList(session.world(), list);
      target.renderer().Paint(list);
    };
    for (int i = 0; i < 600; ++i) frame();  // ten seconds: caches fill, the first incomes pay

    Dl_info self;
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&Observe), &self));
    g_self = self.dli_fname;
    g_tally = {};
    constexpr int kFrames = 10'000;
    const size_t glyphsBefore = target.renderer().text().rasterised();
    const long cxxBefore = fftest::AllocationCount();
    const long cBefore = fftest::MallocCount();
    fftest::SetMallocObserver(Observe);
    for (int i = 0; i < kFrames; ++i) frame();
    fftest::SetMallocObserver(nullptr);
    const long c = fftest::MallocCount() - cBefore, cxx = fftest::AllocationCount() - cxxBefore;
    EXPECT_GT(list.items().size(), 20u) << "the screen was drawn";
    EXPECT_FALSE(session.QuitRequested());

    std::string seen;
    long textAllocs = 0;
    for (int i = 0; i < g_tally.used; ++i) {
      const double per = static_cast<double>(g_tally.count[i]) / kFrames;
      seen += std::string("  ") + g_tally.lib[i] + ": " + std::to_string(g_tally.count[i]) + " (" +
              std::to_string(per) + " a frame)\n";
      const Allowance* allowed = nullptr;
      for (const Allowance& a : kAllowed)
        if (EndsWith(g_tally.lib[i], a.library)) allowed = &a;
      EXPECT_TRUE(allowed && per <= allowed->perFrame)
          << g_tally.lib[i] << " allocates " << per << " times a frame"
          << (allowed ? std::string(", allowed ") + std::to_string(allowed->perFrame) : std::string(", not allowed"));
      if (allowed && allowed->text) textAllocs += g_tally.count[i];
    }
    const size_t glyphs = target.renderer().text().rasterised() - glyphsBefore;
    EXPECT_LE(static_cast<double>(textAllocs), kPerGlyph * static_cast<double>(glyphs))
        << "text allocates without rasterising new glyphs";
    TextPainter& text = target.renderer().text();
    std::cout << screen.name << ": " << c << " C allocations in " << kFrames << " frames (" << cxx
              << " of them C++ new); text: " << text.atlases() << " atlases, " << (text.bytes() >> 10) << " KiB, "
              << text.rasterised() - glyphsBefore << " glyphs rasterised, " << text.refills() << " refills\n"
              << seen;
  }
  Log::CloseFile();
  Log::SetStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameFrameAllocTest,
                         ::testing::Values(Screen{"merge", "until MergeUI 4\n"},
                                           Screen{"rush", "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ff::host
