#include "host/main.h"

#include <SDL.h>

#include <cstdio>

#include "host/headless/headless_host.h"
#include "host/options.h"
#include "host/sdl/window_host.h"
#include "host/stop_signal.h"
#include "host/web/web_view_host.h"
#include "platform/log.h"

namespace ff::host {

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

  if (o.simulateHours) {
    if (!setup.simulate) {
      Log::Error("fleetforge: --simulate: this build has no play-testing bots");
      return 2;
    }
    CatchStopSignals();
    return setup.simulate(o, setup);
  }

  // Before the session: a signal during the start is answered at the first frame.
  CatchStopSignals();
  if (o.headless) {
    // Before the session, so the game's views find it; gone after the session's world.
    web::ScopedWebBackend web;
    Session session;
    if (!session.Start(o, setup, error)) {
      Log::Error("fleetforge: " + error);
      return 1;
    }
    return RunHeadless(session);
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
  return window.Run(session);
}

}  // namespace ff::host
