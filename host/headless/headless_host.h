#pragma once
// The headless host: the same game with no window, at a fixed frame time, as fast as it goes,
// driven by a script (or by nothing until the game quits or --frames runs out).
#include <iosfwd>
#include <memory>
#include <string>

#include "host/renderer.h"
#include "host/script.h"
#include "host/session.h"
#include "host/text.h"
#include "platform/draw.h"

namespace ff::host {

class HeadlessHost : public ScriptTarget {
 public:
  HeadlessHost(Session& session, std::ostream& out);
  ~HeadlessHost() override;

  bool Execute(const ScriptCommand& cmd, std::string& error) override;
  bool Finished() const override { return session_.QuitRequested(); }

  // One frame: this frame's input, then the world.
  void RunFrame();
  // Renders the current frame offscreen through the window's drawing code.
  bool Screenshot(const std::string& path, std::string& error);

  // Presses in a drag: a press, this many moves, a release.
  static constexpr int kDragMoves = 8;

 private:
  enum class Feed { Down, Move, Up, KeyDown, KeyUp };
  struct Pending {
    Feed kind;
    Vector2 at;
    std::string_view key;  // canonical key names are static
  };
  bool Centre(const std::string& name, Vector2& at, std::string& error);
  void Queue(Feed kind, Vector2 at = {}, std::string_view key = {});

  Session& session_;
  std::ostream& out_;
  float frameTime_;
  std::vector<Pending> pending_;
  Fonts fonts_;
  bool fontsTried_ = false;
  std::unique_ptr<OffscreenTarget> offscreen_;
  DrawList list_;
};

// Runs the headless game per the options; returns the process exit code.
int RunHeadless(Session& session);

class ReplayPlayer;
// Plays a recording back into session, and into the sessions its restarts make (the pointer
// holds the last one at the end), as fast as it goes; then --screenshot. The exit code.
int RunHeadlessReplay(std::unique_ptr<Session>& session, const GameSetup& setup, ReplayPlayer& replay);

}  // namespace ff::host
