// The real game, 10,000 frames on the merge screen and 10,000 in a rush run, each painted
// offscreen through the renderer the window uses (at a window's size; only the present is
// missing), with every C allocation counted and traced to the library that made it. In steady
// state a frame makes none; what remains is listed below with its reason.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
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

// VmRSS of this process, for the record.
long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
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

// What still allocates in 10,000 frames, by screen and library, and why. A steady frame of
// either screen allocates nothing: texts at sizes in passing (the rush's box numbers in
// perspective, a counter's pop) draw from a bounded ladder of atlases, and a new atlas gets the
// glyphs of numbers at once. What is left is the rush run's end, once, in the few frames where
// the run is lost and its result popup opens.
struct Allowance {
  const char* screen;
  const char* library;  // the end of its file name, or the game's own label
  long count;           // at most, in the 10,000 frames
  bool text;            // made while a glyph is rasterised (see kPerGlyph)
  const char* reason;
};
constexpr Allowance kAllowed[] = {
    {"rush", "the game (C++ new)", 700, false,
     "the run's end: the tracking event written as JSON, the result popup and what it shows"},
    {"rush", "/libfreetype.so.6", 16'000, true,
     "the run's end: the result popup's texts are the first at their sizes (their glyphs rasterised once)"},
    {"rush", "/libharfbuzz.so.0", 2'600, true, "the run's end: the font opened at the result popup's sizes"},
    {"rush", "/libSDL2-2.0.so.0", 3'400, true, "the run's end: the result popup's glyph surfaces and atlases"},
    {"rush", "/libsqlite3.so.0", 20, false, "the run's end: the save, one committed transaction"},
};
// Frames of the 10,000 that allocate at all: the run's end spreads over a handful.
constexpr int kAllocatingFrames[] = {0, 20};  // merge, rush
// Allocations a first-time glyph may bring (FreeType loading and rendering it, its surface, now
// and then a new size's font and a larger atlas): about 40 with the framed result popup.
constexpr double kPerGlyph = 45;

struct Screen {
  const char* name;
  const char* reach;  // script lines that bring the game there
  int w, h;           // the window's pixels
  int index;          // into kAllocatingFrames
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
    // A window on a 1024-pixel-high desktop (the letterbox scales as it does there) and one at
    // the full design size, where every text is twice as many pixels tall.
    OffscreenTarget target(fonts, screen.w, screen.h);
    ASSERT_TRUE(target.ok());
    DrawList list;
    auto frame = [&] {
      host.RunFrame();
      BuildDrawList(session.world(), list);
      target.renderer().Paint(list);
    };
    const long rssStart = ResidentKiB();
    for (int i = 0; i < 600; ++i) frame();  // ten seconds: caches fill, the first incomes pay
    const long rssWarm = ResidentKiB();

    Dl_info self;
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&Observe), &self));
    g_self = self.dli_fname;
    g_tally = {};
    constexpr int kFrames = 10'000;
    TextPainter& text = target.renderer().text();
    const size_t glyphsBefore = text.rasterised(), atlasesBefore = text.atlases();
    const long cxxBefore = fftest::AllocationCount();
    fftest::SetMallocObserver(Observe);  // its first backtrace allocates: before counting
    const long cBefore = fftest::MallocCount();
    int allocating = 0, firstAllocating = -1;
    for (int i = 0; i < kFrames; ++i) {
      const long before = fftest::MallocCount();
      frame();
      if (fftest::MallocCount() != before) {
        ++allocating;
        if (firstAllocating < 0) firstAllocating = i;
      }
    }
    fftest::SetMallocObserver(nullptr);
    const long c = fftest::MallocCount() - cBefore, cxx = fftest::AllocationCount() - cxxBefore;
    EXPECT_GT(list.items().size(), 20u) << "the screen was drawn";
    EXPECT_FALSE(session.QuitRequested());

    std::string seen;
    long textAllocs = 0;
    for (int i = 0; i < g_tally.used; ++i) {
      seen += std::string("  ") + g_tally.lib[i] + ": " + std::to_string(g_tally.count[i]) + "\n";
      const Allowance* allowed = nullptr;
      for (const Allowance& a : kAllowed)
        if (std::strcmp(a.screen, screen.name) == 0 && EndsWith(g_tally.lib[i], a.library)) allowed = &a;
      EXPECT_TRUE(allowed && g_tally.count[i] <= allowed->count)
          << g_tally.lib[i] << " allocates " << g_tally.count[i] << " times in " << kFrames << " frames"
          << (allowed ? ", allowed " + std::to_string(allowed->count) + ": " + allowed->reason
                      : std::string(", not allowed"));
      if (allowed && allowed->text) textAllocs += g_tally.count[i];
    }
    EXPECT_LE(allocating, kAllocatingFrames[screen.index])
        << "frames that allocate (the first: " << firstAllocating << ")";
    const size_t glyphs = text.rasterised() - glyphsBefore;
    EXPECT_LE(static_cast<double>(textAllocs), kPerGlyph * static_cast<double>(glyphs))
        << "text allocates without rasterising new glyphs";
    std::cout << screen.name << " " << screen.w << "x" << screen.h << ": " << c << " C allocations in " << kFrames
              << " frames (" << cxx << " of them C++ new), in " << allocating << " frames (the first: "
              << firstAllocating << "); text: " << text.atlases() << " atlases (" << atlasesBefore
              << " after warming up), " << (text.bytes() >> 10) << " KiB, " << glyphs << " glyphs rasterised, "
              << text.refills() << " refills; resident memory grew " << (rssWarm - rssStart) / 1024
              << " MiB in the first 600 frames\n"
              << seen;
  }
  Log::CloseFile();
  Log::SetStderr(true);
}

INSTANTIATE_TEST_SUITE_P(Screens, GameFrameAllocTest,
                         ::testing::Values(Screen{"merge", "until MergeUI 4\n", 540, 960, 0},
                                           Screen{"rush", "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\n", 540, 960, 1},
                                           Screen{"merge", "until MergeUI 4\n", 1080, 1920, 0},
                                           Screen{"rush", "until MergeUI 4\ntap startRushBtn\nuntil RushUI 2\n", 1080, 1920, 1}),
                         [](const auto& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.w) + "x" +
                                  std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace ff::host
