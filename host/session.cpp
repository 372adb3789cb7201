#include "host/session.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/device_facts.h"
#include "host/replay.h"
#include "host/save_log.h"
#include "host/test_ads.h"
#include "platform/ad_sdk.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/system.h"
#include "platform/view.h"

namespace ff::host {
namespace {

// The host's own saved keys (listed in the game's table, core/save_keys.h, so that no game key
// takes them). The player's mute choice, written only when the player toggles.
constexpr const char* kMutedKey = "Muted";
// The player's battery saver choice (the window's 30 fps cap), written only when toggled.
constexpr const char* kBatterySaverKey = "BatterySaver";
// The player's fullscreen choice, written only when it changes (the game's settings, F11).
constexpr const char* kFullscreenKey = "Fullscreen";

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
  // Without an orderly quit (a script that just ends) no quit hooks run; what was saved stays.
  if (Recording()) recorder_->Record(RecordKind::End);
  if (prefsOpen_) Prefs().Close();
  world_.reset();
  if (ads_) AdSdks::Install(nullptr);
  ads_.reset();
}

bool Session::Start(const Options& o, const GameSetup& setup, std::string& error) {
  options_ = o;
  started_ = true;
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
  // Before anything is written there: the log, the store, the analytics events.
  std::string lockError;
  const DataFolderLock::Result lock = folderLock_.Take(dir, lockError);
  if (lock == DataFolderLock::Result::InUse) {
    folderInUse_ = true;
    error = "the data folder \"" + dir + "\" is in use by another copy of Fleetforge; close that one first";
    return false;
  }
  App::SetDataDir(dir);
  Log::SetFile(dir + "/fleetforge.log");
  Log::Info("fleetforge start, data folder " + dir);
  // A folder that cannot be locked (a read-only or network one) is still played on, unguarded.
  if (lock == DataFolderLock::Result::Failed) Log::Error(lockError + "; another copy could share this save");
  DeviceFacts facts = ReadDeviceFacts();
  facts.deviceId = System::Facts().deviceId;  // the game's save keeps that one
  System::SetFacts(std::move(facts));

  if (const char* saveLog = std::getenv("FLEETFORGE_SAVE_LOG")) LogSavesTo(saveLog);
  prefsOpen_ = Prefs().Open(dir);
  if (!prefsOpen_)
    Log::Error("save store could not be opened for writing in " + dir +
               (Prefs().Saving() == PrefSaving::ReadOnly ? "; the saved progress is read as it is and changes wait in memory"
                                                         : "; nothing will be kept"));
  // Saved by M and B as 0 or 1; anything else was not written by us and means nothing: off.
  auto savedSwitch = [](const char* key) {
    int32_t v = Prefs().GetInt(key, 0);
    if (v != 0 && v != 1) {
      Log::Info(std::string(key) + ": saved value " + std::to_string(v) + " is not 0 (off) or 1 (on); using off");
      v = 0;
    }
    return v == 1;
  };
  Audio::SetMuted(savedSwitch(kMutedKey));
  // The game's settings view reads and changes these; Frame keeps what it changes.
  App::SetBatterySaver(o.batterySaver.value_or(savedSwitch(kBatterySaverKey)));
  App::SetFullscreen(savedSwitch(kFullscreenKey));
  batterySaver_ = App::BatterySaver();
  fullscreen_ = App::Fullscreen();

  if (o.seed) Random::Seed(*o.seed);
  if (o.now) Clock::SetStart(*o.now);
  else Clock::StartFromSystem();

  world_ = std::make_unique<World>();
  // The local clock runs on game time, in the window and headless alike.
  world_->AddFrameHook([](float dt) { Clock::Advance(dt); });
  // A headless frame is exactly --frame-time of game time, even above the usual clamp; so is a
  // recorded or replayed one in the window, which steps by --frame-time too.
  if (o.headless || !o.record.empty() || !o.replay.empty()) {
    float& maxDt = world_->time().maximumDeltaTime;
    maxDt = std::max(maxDt, static_cast<float>(o.frameTime));
  }
  if (setup.loadContent && !setup.loadContent(error)) return false;
  // Test ads: the option, else the content's choice; off makes no SDK at all.
  const std::string adsMode = o.ads ? *o.ads : setup.testAdsDefault ? setup.testAdsDefault() : std::string();
  TestAdsMode mode = TestAdsMode::Off;
  if (!adsMode.empty() && !ParseTestAdsMode(adsMode, &mode)) {
    error = "test ads: \"" + adsMode + "\" is not a mode: ready, slow, fail or off";
    return false;
  }
  adsMode_ = mode == TestAdsMode::Off ? "off" : adsMode;
  if (mode != TestAdsMode::Off) {
    ads_ = std::make_unique<TestAdSdk>(*world_, mode);
    AdSdks::Install(ads_.get());
  }
  if (setup.registerScenes) setup.registerScenes(*world_);
  const std::string& first = o.scene.empty() ? setup.firstScene : o.scene;
  if (!first.empty()) world_->LoadScene(first);
  return true;
}

void Session::Frame(float dt) {
  if (quitDone_) return;
  world_->Frame(dt);
  ++frames_;
  if (Recording()) recorder_->FrameDone();
  KeepSwitches();
  // The game asked to quit (a quit button, a back key): run the quit hooks now.
  if (world_->quitRequested()) Quit();
}

void Session::Quit() {
  if (quitDone_ || !world_) return;
  if (Recording() && !restarting_) recorder_->Record(RecordKind::Quit);
  quitDone_ = true;
  world_->Quit();
  // The clock too: the session after a restart starts from it (RestartSession).
  Log::Info("fleetforge quit after " + std::to_string(frames_) + " frames, clock " + Clock::Now().ToIso());
  if (prefsOpen_) {
    Prefs().Checkpoint();
    Prefs().Close();
    prefsOpen_ = false;
  }
}

bool Session::QuitRequested() const { return quitDone_ || (world_ && world_->quitRequested()); }

bool Session::Recording() const { return recorder_ && started_ && world_ && !quitDone_; }

void Session::FeedPointerDown(Vector2 at) {
  Input::FeedPointerDown(at);
  if (Recording()) recorder_->Record(RecordKind::Down, at);
}

void Session::FeedPointerMove(Vector2 at) {
  Input::FeedPointerMove(at);
  if (Recording()) recorder_->Record(RecordKind::Move, at);
}

void Session::FeedPointerUp(Vector2 at) {
  Input::FeedPointerUp(at);
  if (Recording()) recorder_->Record(RecordKind::Up, at);
}

void Session::FeedKeyDown(std::string_view key) {
  Input::FeedKeyDown(key);
  if (Recording()) recorder_->Record(RecordKind::KeyDown, {}, key);
}

void Session::FeedKeyUp(std::string_view key) {
  Input::FeedKeyUp(key);
  if (Recording()) recorder_->Record(RecordKind::KeyUp, {}, key);
}

void Session::QuitForRestart(int64_t awaySeconds) {
  if (Recording()) recorder_->Record(RecordKind::Restart, {}, {}, awaySeconds);
  restarting_ = true;
  Quit();
}

Options Session::OptionsAfterRestart(int64_t awaySeconds) const {
  Options next = options_;
  next.now = Clock::Now().AddSeconds(awaySeconds);
  if (next.seed) next.seed = *next.seed + 1;
  return next;
}

std::unique_ptr<Session> RestartSession(std::unique_ptr<Session> session, const GameSetup& setup, int64_t awaySeconds,
                                        std::string& error) {
  const Options next = session->OptionsAfterRestart(awaySeconds);
  InputRecorder* recorder = session->recorder();
  session->QuitForRestart(awaySeconds);
  Log::Info("restart: away " + std::to_string(awaySeconds) + " s, the clock starts at " + next.now->ToIso());
  session.reset();  // its store closed and its data folder let go before the next one takes them
  auto fresh = std::make_unique<Session>();
  fresh->SetRecorder(recorder);
  if (!fresh->Start(next, setup, error)) return nullptr;
  return fresh;
}

void Session::FocusLost() {
  // The player may never come back: the game saves, and what is saved is made durable now.
  if (Recording()) recorder_->Record(RecordKind::Pause);
  if (world_ && !quitDone_) world_->ApplicationPause(true);
  if (prefsOpen_) Prefs().Checkpoint();
}

void Session::FocusGained() {
  if (Recording()) recorder_->Record(RecordKind::Resume);
  if (world_ && !quitDone_) world_->ApplicationPause(false);
}

bool Session::HostKey(std::string_view key) {
  // The host's keys change the save (Muted, BatterySaver): a replay presses them again.
  if ((key == "M" || key == "B") && Recording()) recorder_->Record(RecordKind::KeyDown, {}, key);
  if (key == "M") {
    ToggleMute();
    return true;
  }
  if (key == "B") {
    ToggleBatterySaver();
    return true;
  }
  return false;
}

void Session::ToggleBatterySaver() {
  App::SetBatterySaver(!App::BatterySaver());
  KeepSwitches();
}

void Session::KeepSwitches() {
  if (App::BatterySaver() != batterySaver_) {
    batterySaver_ = App::BatterySaver();
    Log::Info(batterySaver_ ? "battery saver on: 30 fps at most" : "battery saver off");
    Notice(batterySaver_ ? "Battery saver on: 30 fps" : "Battery saver off");
    Prefs().SetInt(kBatterySaverKey, batterySaver_ ? 1 : 0);
    Prefs().Save();
  }
  if (App::Fullscreen() != fullscreen_) {
    fullscreen_ = App::Fullscreen();
    Log::Info(fullscreen_ ? "fullscreen on" : "fullscreen off");
    Prefs().SetInt(kFullscreenKey, fullscreen_ ? 1 : 0);
    Prefs().Save();
  }
}

void Session::ToggleMute() {
  bool muted = !Audio::Muted();
  Audio::SetMuted(muted);
  Log::Info(muted ? "sound off" : "sound on");
  Notice(muted ? "Sound off" : "Sound on");
  Prefs().SetInt(kMutedKey, muted ? 1 : 0);
  Prefs().Save();
}

// The host's keys change nothing else on screen: the player sees what a key did in a toast.
void Session::Notice(const char* text) {
  if (ViewSystem* views = ViewSystem::current()) views->Toast(text);
}

std::string Session::PrefsJson() const { return Prefs().ToJsonText(); }

}  // namespace ff::host
