#include "host/session.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

#include "platform/app.h"
#include "platform/audio.h"
#include "platform/log.h"

// The save store and the random generator come from the engine. Until their headers are in,
// these call sites stay compiled out.
#if __has_include("platform/prefs.h")
#include "platform/prefs.h"
#define FF_HOST_HAVE_PREFS 1
#endif

namespace ff::host {
namespace {

// The host's own saved key: the player's mute choice. Written only when the player toggles.
constexpr const char* kMutedKey = "Muted";

void SeedRandom(uint64_t seed) {
  // WIRE(random): ff::Random seeding from platform/random.h goes here.
  Log::Info("seed " + std::to_string(seed) + " (no random generator wired yet)");
}

void StartClock(const LocalDateTime& now) {
  // WIRE(clock): start the game's local clock at `now`, advancing with game time.
  (void)now;
  Log::Info("--now given but no game clock is wired yet");
}

}  // namespace

std::string DefaultDataDir() {
  char* p = SDL_GetPrefPath("Fleetforge", "fleetforge");
  if (!p) return ".";
  std::string dir(p);
  SDL_free(p);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

Session::Session() = default;

Session::~Session() {
  if (world_ && !quitDone_) {
    // Not an orderly quit (the run was stopped): no quit hooks, but what was saved is kept.
#ifdef FF_HOST_HAVE_PREFS
    if (prefsOpen_) Prefs().Close();
#endif
  }
  world_.reset();
}

bool Session::Start(const Options& o, const GameSetup& setup, std::string& error) {
  options_ = o;
  App::SetHeadless(o.headless);
  App::SetDebug(o.debug);
  if (!o.contentDir.empty()) App::SetContentDir(o.contentDir);

  std::string dir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "cannot use data folder \"" + dir + "\": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  App::SetDataDir(dir);
  Log::SetFile(dir + "/fleetforge.log");
  Log::Info("fleetforge start, data folder " + dir);

#ifdef FF_HOST_HAVE_PREFS
  prefsOpen_ = Prefs().Open(dir);
  if (!prefsOpen_) Log::Error("save store could not be opened in " + dir + "; nothing will be kept");
  Audio::SetMuted(Prefs().GetInt(kMutedKey, 0) != 0);
#else
  Log::Info("no save store in this build yet");
#endif

  if (o.seed) SeedRandom(*o.seed);
  if (o.now) StartClock(*o.now);

  world_ = std::make_unique<World>();
  if (setup.registerScenes) setup.registerScenes(*world_);
  if (!setup.firstScene.empty()) world_->LoadScene(setup.firstScene);
  return true;
}

void Session::Frame(float dt) {
  if (quitDone_) return;
  world_->Frame(dt);
  ++frames_;
  // The game asked to quit (a quit button, a back key): run the quit hooks now.
  if (world_->quitRequested()) Quit();
}

void Session::Quit() {
  if (quitDone_ || !world_) return;
  quitDone_ = true;
  world_->Quit();
  Log::Info("fleetforge quit after " + std::to_string(frames_) + " frames");
#ifdef FF_HOST_HAVE_PREFS
  if (prefsOpen_) {
    Prefs().Checkpoint();
    Prefs().Close();
    prefsOpen_ = false;
  }
#endif
}

bool Session::QuitRequested() const { return quitDone_ || (world_ && world_->quitRequested()); }

bool Session::HostKey(std::string_view key) {
  if (key == "M") {
    ToggleMute();
    return true;
  }
  return false;
}

void Session::ToggleMute() {
  bool muted = !Audio::Muted();
  Audio::SetMuted(muted);
  Log::Info(muted ? "sound off" : "sound on");
#ifdef FF_HOST_HAVE_PREFS
  if (prefsOpen_) {
    Prefs().SetInt(kMutedKey, muted ? 1 : 0);
    Prefs().Save();
  }
#endif
}

std::string Session::PrefsJson() const {
#ifdef FF_HOST_HAVE_PREFS
  return Prefs().ToJsonText();
#else
  return "{}";
#endif
}

}  // namespace ff::host
