// Cold start to the first frame, with a fresh data folder each time (no save, no log yet):
// - the process: `fleetforge --headless --frames 1 --data-dir <fresh>` from spawn to exit, so
//   the loader, SDL, the content, the first frame and the orderly quit with its save all count;
//   the folder holds the ship icons' cache an earlier start left (as it is from the second start
//   on), and in the FirstRun case nothing, so the icons are painted and the cache written;
// - in this process: from the session's creation (the app's content load and scenes, as
//   app/main.cpp sets them up) to the first frame painted on the headless host's offscreen
//   surface, fonts and renderer included.
//
// Budget: 1.5 s. The loading screen must be up before a player wonders whether the tap took;
// on a phone-class core several times slower than this one, 1.5 s here is about the most that
// still keeps the phone's start within a few seconds. budget_ratio = start_ms / budget_ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "core/content_slot.h"
#include "core/game_manager.h"
#include "game/game_scene.h"
#include "game/loading_scene.h"
#include "core/scene_content.h"
#include "host/headless/headless_host.h"
#include "host/renderer.h"
#include "host/session.h"
#include "host/text.h"
#include "core/game_content.h"
#include "core/art/ship_art.h"
#include "platform/app.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "rush/course/rush_content.h"
#include "rush/ship/hud_content.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMs = 1500.0;

std::string FreshDir() {
  std::string pattern = (fs::temp_directory_path() / "ff-start-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void Report(benchmark::State& state, double seconds) {
  const double ms = seconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["start_ms"] = ms;
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["budget_ratio"] = ms / kBudgetMs;
}

// Spawns the binary and waits for it; false when it could not run or did not exit with 0.
bool RunOnce(const std::string& dataDir) {
  std::vector<std::string> args = {FF_FLEETFORGE_BIN, "--headless", "--frames", "1", "--data-dir", dataDir};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fresh data folder for one start; with the icons' cache of an earlier start when given one.
void ColdStarts(benchmark::State& state, const std::string& iconCache) {
  double seconds = 0;
  for (auto _ : state) {
    const std::string dir = FreshDir();
    std::error_code ec;
    if (!dir.empty() && !iconCache.empty())
      fs::copy_file(iconCache, fs::path(dir) / Script::Merge::ShipArt::kIconCacheFile, ec);
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = !dir.empty() && !ec && RunOnce(dir);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fs::remove_all(dir, ec);
    if (!ok) {
      state.SkipWithError("fleetforge --headless --frames 1 did not exit with 0");
      return;
    }
    seconds += s;
    state.SetIterationTime(s);
  }
  Report(state, seconds);
}

void BM_ColdStartProcessToExit(benchmark::State& state) {
  // One start to leave the cache behind, as a player's first start does.
  const std::string seed = FreshDir();
  const fs::path cache = fs::path(seed) / Script::Merge::ShipArt::kIconCacheFile;
  if (seed.empty() || !RunOnce(seed) || !fs::exists(cache)) {
    state.SkipWithError("the first start left no icons' cache");
  } else {
    ColdStarts(state, cache.string());
  }
  std::error_code ec;
  fs::remove_all(seed, ec);
}
BENCHMARK(BM_ColdStartProcessToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_ColdStartProcessToExitFirstRun(benchmark::State& state) { ColdStarts(state, {}); }
BENCHMARK(BM_ColdStartProcessToExitFirstRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

// What app/main.cpp hands the host: the content loaders and the game's two scenes.
ff::host::GameSetup AppSetup() {
  ff::host::GameSetup setup;
  setup.loadContent = [](std::string& error) {
    if (!Script::Merge::LoadAndInstallContent() || !Script::LoadAndInstallSceneContent() ||
        !Rush::LoadAndInstallRushContent() || !Rush::LoadAndInstallRushHudContent()) {
      error = "the content in " + ff::App::ContentDir() + " is not usable";
      return false;
    }
    if (const auto* content = Script::Merge::InstalledContent(); content && content->allItem)
      Script::Merge::ShipArt::RegisterIcons(*content->allItem, Script::Merge::ShipArt::IconCache::dataFolder);
    return true;
  };
  setup.registerScenes = [](ff::World& world) {
    Script::RegisterLoadingScene(world);
    Script::RegisterGameScene(world);
  };
  setup.firstScene = Script::kLoadingScene;
  return setup;
}

// The game's class-level state back to a fresh process's, between two starts. The session's world
// is gone by then, and with it every single-instance slot; only class-level values stay.
void ForgetGame() {
  Script::GameManager::ResetForTests();
  Monetize::AdManager::ResetForTests();
  Script::ResetInstalledContent();
}

void BM_ColdStartSessionToFirstFramePainted(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  ff::Log::SetStderr(false);
  ff::App::SetContentDir(std::string(FF_SOURCE_DIR) + "/content");
  const std::string previousDataDir = ff::App::DataDir();  // each session sets its own
  const ff::host::GameSetup setup = AppSetup();
  std::ostream devnull(nullptr);
  double seconds = 0;
  size_t commands = 0;
  for (auto _ : state) {
    const std::string dir = FreshDir();
    ff::host::Options o;
    o.headless = true;
    o.frames = 1;
    o.dataDir = dir;
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    auto session = std::make_unique<ff::host::Session>();
    bool ok = session->Start(o, setup, error);
    double s = 0;
    if (ok) {
      ff::host::HeadlessHost host(*session, devnull);
      host.RunFrame();
      ff::host::Fonts fonts;
      fonts.Open();
      ff::host::OffscreenTarget target(fonts);
      ff::DrawList list;
      ff::BuildDrawList(session->world(), list);
      ok = target.ok();
      if (ok) target.renderer().Paint(list);
      s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      commands = list.items().size();
      session->Quit();
    }
    session.reset();
    ForgetGame();
    ff::Log::CloseFile();
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ok) {
      state.SkipWithError(("the session did not start: " + error).c_str());
      break;
    }
    seconds += s;
    state.SetIterationTime(s);
  }
  if (!state.error_occurred()) Report(state, seconds);
  state.counters["commands"] = static_cast<double>(commands);
  ff::App::SetDataDir(previousDataDir);
  ff::Clock::StartFromSystem();
  ff::Log::SetStderr(true);
}
BENCHMARK(BM_ColdStartSessionToFirstFramePainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
