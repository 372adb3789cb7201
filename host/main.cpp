#include "host/main.h"

#include <SDL.h>

#include <cstdio>

#include "host/headless/headless_host.h"
#include "host/options.h"
#include "host/replay.h"
#include "host/sdl/window_host.h"
#include "host/stop_signal.h"
#include "host/web/web_view_host.h"
#include "platform/app.h"
#include "platform/log.h"

namespace ff::host {
namespace {

std::string ContentDirInUse(const Options& o) { return o.contentDir.empty() ? App::ContentDir() : o.contentDir; }

// Opens the recording once the session knows its test-ad mode; before the first frame.
bool StartRecording(const Options& o, Session& session, InputRecorder& recorder) {
  std::string error;
  const std::string hash = ContentHash(ContentDirInUse(o), &error);
  if (hash.empty() || !recorder.Open(o.record, HeaderFor(o, hash, session.adsMode()), error)) {
    Log::Error("record: " + error);
    return false;
  }
  session.SetRecorder(&recorder);
  Log::Info("recording to " + o.record);
  return true;
}

}  // namespace

int Main(int argc, char** argv, const GameSetup& setup) {
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, o, error)) {
    Log::Error("fleetforge: " + error);
    return 2;
  }
  if (o.help) {
    std::fputs(Usage(), stdout);
    return 0;
  }
  if (o.checkContent) {
    Session session;
    Options check = o;
    check.headless = true;
    if (!session.Start(check, {}, error)) {
      Log::Error("fleetforge: " + error);
      return 1;
    }
    if (!setup.checkContent) {
      Log::Error("fleetforge: --check-content: this build has no content checker yet");
      return 5;
    }
    bool ok = setup.checkContent();
    Log::Info(ok ? "content ok" : "content has errors");
    return ok ? 0 : 5;
  }

  if (o.simulateHours || o.stageTable) {
    if (!setup.simulate) {
      Log::Error("fleetforge: --simulate: this build has no play-testing bots");
      return 2;
    }
    CatchStopSignals();
    return setup.simulate(o, setup);
  }

  // A replay takes its settings from the file, and plays only on the content it was made with:
  // all is checked before the save is touched.
  RecordHeader recorded;
  std::vector<RecordedEvent> events;
  if (!o.replay.empty()) {
    if (!ReadRecording(o.replay, recorded, events, error)) {
      Log::Error("replay: " + o.replay + ": " + error);
      return 2;
    }
    if (!ApplyRecording(recorded, o, error)) {
      Log::Error("replay: " + error);
      return 2;
    }
    const std::string hash = ContentHash(ContentDirInUse(o), &error);
    if (hash.empty()) {
      Log::Error("replay: " + error);
      return 6;
    }
    if (hash != recorded.contentHash) {
      Log::Error("replay: the recording was made with other content (recorded " + recorded.contentHash.substr(0, 8) +
                 "..., this folder " + hash.substr(0, 8) + "...); stopping");
      return 6;
    }
  }
  ReplayPlayer replay(events, o.frameTime);
  if (!o.replay.empty() && !o.headless && replay.Restarts() > 0) {
    Log::Error("replay: the window replays one session; this recording restarts " + std::to_string(replay.Restarts()) +
               " times: replay it with --headless");
    return 2;
  }
  if (!o.record.empty()) FillForRecording(o);
  // Before the sessions, so that it outlives them: a session that ends without a quit writes "end".
  InputRecorder recorder;

  // Before the session: a signal during the start is answered at the first frame.
  CatchStopSignals();
  if (o.headless) {
    // Before the session, so the game's views find it; gone after the session's world.
    web::ScopedWebBackend web;
    auto session = std::make_unique<Session>();
    if (!session->Start(o, setup, error)) {
      Log::Error("fleetforge: " + error);
      return 1;
    }
    if (!o.replay.empty()) return RunHeadlessReplay(session, setup, replay);
    if (!o.record.empty() && !StartRecording(o, *session, recorder)) return 2;
    return RunHeadless(*session);
  }

  // The window first: with no display, the one line below is all that is said.
  WindowHost window;
  const RendererMode mode = o.renderer == "gl"         ? RendererMode::Gl
                            : o.renderer == "software" ? RendererMode::Software
                                                       : RendererMode::Auto;
  if (!window.Open(error, o.windowWidth, o.windowHeight, mode)) {
    Log::Info("fleetforge: no display available (" + error + "); run fleetforge --headless to play without a window");
    return 1;
  }
  web::ScopedWebBackend web;
  Session session;
  if (!session.Start(o, setup, error)) {
    Log::Error("fleetforge: " + error);
    // A player who started the game twice sees why the second window does nothing.
    if (session.FolderInUse())
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Fleetforge", error.c_str(), window.window());
    return 1;
  }
  if (!o.record.empty() && !StartRecording(o, session, recorder)) return 2;
  return window.Run(session, o.replay.empty() ? nullptr : &replay);
}

}  // namespace ff::host
