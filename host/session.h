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
#include "platform/scene.h"

namespace ff::host {

class TestAdSdk;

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

  // One frame of the world. The host has already fed this frame's input (platform/input.h).
  void Frame(float rawDeltaSeconds);
  // Orderly quit, once: the quit hooks run, the save store is synced and closed.
  void Quit();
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
  bool BatterySaver() const { return batterySaver_; }
  void ToggleBatterySaver();

  // Every saved key and value as one JSON object on one line.
  std::string PrefsJson() const;

 private:
  // First, so that it is released last, after the store is closed.
  DataFolderLock folderLock_;
  Options options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<TestAdSdk> ads_;  // the desktop's test-ad SDK, when one is chosen
  uint64_t frames_ = 0;
  bool quitDone_ = false;
  bool prefsOpen_ = false;
  bool batterySaver_ = false;
  bool folderInUse_ = false;
};

}  // namespace ff::host
