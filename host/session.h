#pragma once
// What both hosts share: start-up from the command line (settings, data folder, log file, save
// store, seed, clock), the world and its scenes, the orderly quit, and the host's own keys.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/data_lock.h"
#include "host/options.h"
#include "platform/app.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace ff::host {

class TestAdSdk;
class InputRecorder;

// What the game hands the host.
struct GameSetup {
  std::function<void(World&)> registerScenes;
  std::string firstScene;
  // --check-content: validates the content folder, logging each problem; true when it is sound.
  // Unset until the content loader provides one.
  std::function<bool()> checkContent;
  // Loads the authored content before any scene exists; false (with the reason in the text)
  // stops the start.
  std::function<bool(std::string& error)> loadContent;
  // The test-ad mode the content asks for when --ads is not given (after loadContent); unset
  // or empty: off.
  std::function<std::string()> testAdsDefault;
  // --simulate: the play-testing machines take over the whole run; the exit code. Unset: the
  // option is refused.
  std::function<int(const Options&, const GameSetup&)> simulate;
};

// The per-user folder for the save and the log when --data-dir is not given.
std::string DefaultDataDir();

class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False, with a reason, when the game cannot start (the data folder cannot be made, or
  // another copy of the game has it: see FolderInUse).
  bool Start(const Options& options, const GameSetup& setup, std::string& error);
  // Start refused because another process holds the data folder; nothing in it was touched.
  bool FolderInUse() const { return folderInUse_; }

  // One frame of the world. The host has already fed this frame's input, through the feeds below.
  void Frame(float rawDeltaSeconds);
  // Orderly quit, once: the quit hooks run, the save store is synced and closed.
  void Quit();

  // The input of a frame, after Input::BeginFrame and before Frame: every host feeds through
  // these, so that a recorder, when set, writes down all the game was fed (platform/input.h).
  void FeedPointerDown(Vector2 at);
  void FeedPointerMove(Vector2 at);
  void FeedPointerUp(Vector2 at);
  void FeedKeyDown(std::string_view canonicalKey);
  void FeedKeyUp(std::string_view canonicalKey);

  // Writes down this session's input, focus changes, frames and its end (a quit, or "end" when
  // the session goes without one) until set to nullptr. The recorder is the caller's and may go
  // on into the session after a restart (RestartSession).
  void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  InputRecorder* recorder() const { return recorder_; }
  // A restart: an orderly quit written down as "F restart awaySeconds" rather than "F quit".
  void QuitForRestart(int64_t awaySeconds);
  // The options of the session after a restart: these, the clock starting at this session's
  // Clock::Now() + awaySeconds, and the seed (when there is one) the next one up, so that each
  // session's draws are its own and still repeatable.
  Options OptionsAfterRestart(int64_t awaySeconds) const;
  // The test-ad mode in effect after Start ("off" when none).
  const std::string& adsMode() const { return adsMode_; }
  // The game asked to quit, or Quit ran.
  bool QuitRequested() const;
  bool QuitDone() const { return quitDone_; }
  // The window lost focus: the game's pause hooks run, then saved values are synced to disk.
  void FocusLost();
  // The window has focus again: the game's resume hooks run.
  void FocusGained();

  World& world() { return *world_; }
  const Options& options() const { return options_; }
  uint64_t frames() const { return frames_; }

  // Keys the host answers itself, in both hosts (M mutes, B the battery saver). True when the
  // key was taken.
  bool HostKey(std::string_view canonicalKey);
  void ToggleMute();
  // 30 fps at most in the window: saved when toggled; --battery-saver overrides it for a run.
  // The switch is App::BatterySaver(), which the game's settings change too.
  bool BatterySaver() const { return App::BatterySaver(); }
  void ToggleBatterySaver();
  // A toast over the game (none without a view system).
  static void Notice(const char* text);
  // Saves the device switches (App::BatterySaver, App::Fullscreen) that changed since last
  // kept, whoever changed them; every frame does.
  void KeepSwitches();

  // Every saved key and value as one JSON object on one line.
  std::string PrefsJson() const;

 private:
  bool Recording() const;

  // First, so that it is released last, after the store is closed.
  DataFolderLock folderLock_;
  Options options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<TestAdSdk> ads_;  // the desktop's test-ad SDK, when one is chosen
  InputRecorder* recorder_ = nullptr;
  std::string adsMode_ = "off";
  uint64_t frames_ = 0;
  bool started_ = false;
  bool restarting_ = false;
  bool quitDone_ = false;
  bool prefsOpen_ = false;
  bool batterySaver_ = false;  // the switches as last kept
  bool fullscreen_ = false;
  bool folderInUse_ = false;
};

// A restart as a player makes one: `session` quits orderly (written down as a restart when it
// records), goes, and a new session starts on the same data folder and content with the same
// recorder, its clock awaySeconds after the old one's Now() (OptionsAfterRestart). Nothing may
// still hold the old session (a HeadlessHost on it goes first). Null, with the reason, when the
// new session cannot start.
std::unique_ptr<Session> RestartSession(std::unique_ptr<Session> session, const GameSetup& setup, int64_t awaySeconds,
                                        std::string& error);

}  // namespace ff::host
