/*
 * Drives a game session without a window, from a script, for a number of frames or from a
 * recording, and turns the outcome into an exit code. Script commands reach HeadlessHost::Execute,
 * which queues pointer and key input and runs frames; RunFrame hands the queue to the session just
 * before the frame that should see it. Answers go to the output stream one line per command, while
 * failures come back as a reason for the log. Replays bypass the queue: the player feeds the
 * session itself and says what to do next.
 */
#include "host/headless/headless_host.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/keys.h"
#include "host/probe.h"
#include "host/replay.h"
#include "host/stop_signal.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/log.h"

namespace ff::host {
namespace {

// For messages: unlike SoundsJson it escapes nothing inside the name.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The sounds played, oldest first, as one line of JSON: ["click","put down"].
std::string SoundsJson(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char ch : names[i]) {
      if (ch == '"' || ch == '\\') {
        out += '\\';
        out += ch;
      } else if (static_cast<unsigned char>(ch) < 0x20) {
        static const char* hex = "0123456789abcdef";
        out += "\\u00";
        out += hex[(ch >> 4) & 15];
        out += hex[ch & 15];
      } else {
        out += ch;
      }
    }
    out += '"';
  }
  return out + "]";
}

}  // namespace

HeadlessHost::HeadlessHost(Session& session, std::ostream& out)
    : session_(session), out_(out), frameTime_(static_cast<float>(session.options().frameTime)) {
  pending_.reserve(16);
}

HeadlessHost::~HeadlessHost() = default;

// Nothing reaches the session until the next RunFrame, which feeds the entries in the order
// queued.
void HeadlessHost::Queue(Feed kind, Vector2 at, std::string_view key) { pending_.push_back({kind, at, key}); }

void HeadlessHost::RunFrame() {
  // No frame runs and the clock stands still from here on, so each loop that waits on the clock
  // must test QuitRequested itself or it would spin forever.
  if (session_.QuitRequested()) return;
  // Every command's frames come through here, so a stop signal ends even a long "seconds" line.
  if (StopSignalled()) {
    session_.Quit();
    return;
  }
  // Input is fed between BeginFrame and Frame so that it belongs to the frame about to run.
  Input::BeginFrame(frameTime_);
  for (const Pending& p : pending_) {
    switch (p.kind) {
      case Feed::Down: session_.FeedPointerDown(p.at); break;
      case Feed::Move: session_.FeedPointerMove(p.at); break;
      case Feed::Up: session_.FeedPointerUp(p.at); break;
      case Feed::KeyDown: session_.FeedKeyDown(p.key); break;
      case Feed::KeyUp: session_.FeedKeyUp(p.key); break;
    }
  }
  // Each entry is delivered once; left in place, a press would be fed again on the next frame.
  pending_.clear();
  session_.Frame(frameTime_);
}

// Looks the object up as it stands now. at is written only on success.
bool HeadlessHost::Centre(const std::string& name, Vector2& at, std::string& error) {
  GameObject* go = FindForScript(session_.world(), name);
  if (!go) {
    error = "no active object named " + Quoted(name);
    return false;
  }
  auto c = ScreenCentre(*go);
  if (!c) {
    error = Quoted(name) + " has no place on the screen";
    return false;
  }
  at = *c;
  return true;
}

// Draws the world as it is, without running a frame. Fonts are tried once, even if that fails, and
// the offscreen target is kept for later shots; a target that failed is dropped, so the next call
// tries again.
bool HeadlessHost::Screenshot(const std::string& path, std::string& error) {
  if (!fontsTried_) {
    fontsTried_ = true;
    fonts_.Open();  // without a font, texts are left out and the rest is still drawn
  }
  if (!offscreen_) {
    offscreen_ = std::make_unique<OffscreenTarget>(fonts_);
    if (!offscreen_->ok()) {
      offscreen_.reset();
      error = "no offscreen renderer";
      return false;
    }
  }
  BuildDrawList(session_.world(), list_);
  offscreen_->renderer().Paint(list_);
  if (!offscreen_->renderer().SavePng(path)) {
    error = "cannot write " + Quoted(path);
    return false;
  }
  return true;
}

bool HeadlessHost::Execute(const ScriptCommand& c, std::string& error) {
  World& world = session_.world();
  switch (c.op) {
    case ScriptOp::Frames:
      for (int64_t i = 0; i < c.count && !session_.QuitRequested(); ++i) RunFrame();
      return true;
    // If the clock gains 0.25 s a frame, one second from time 0 takes four frames: 0.75 is below
    // the end, 1.0 is not. The 1e-9 keeps a sum that lands a hair short from costing an extra
    // frame.
    case ScriptOp::Seconds: {
      // Counted on the frame clock, so a paused game (time scale 0) still gets its frames.
      const double end = world.time().unscaledTime + c.seconds - 1e-9;
      while (world.time().unscaledTime < end && !session_.QuitRequested()) RunFrame();
      return true;
    }
    case ScriptOp::Until: {
      // Frames until the object is active (none when it already is), on the frame clock.
      const double end = world.time().unscaledTime + c.seconds - 1e-9;
      // Searches afresh each time, because the object may be created or destroyed between frames
      // and a kept pointer could dangle.
      auto shown = [&] {
        GameObject* go = FindForScript(session_.world(), c.a);
        return go && go->ActiveInHierarchy();
      };
      // The object is checked before the quit and the deadline, so one that appears in the very
      // last frame still counts as success.
      while (!shown()) {
        if (session_.QuitRequested()) {
          if (StopSignalled()) return true;  // told to stop: not the script's failure
          error = Quoted(c.a) + " was not active when the game quit";
          return false;
        }
        if (world.time().unscaledTime >= end) {
          error = Quoted(c.a) + " not active after " + FormatGeneral(static_cast<float>(c.seconds)) + " s";
          return false;
        }
        RunFrame();
      }
      return true;
    }
    case ScriptOp::Down:
    case ScriptOp::Move:
    case ScriptOp::Up:
      Queue(c.op == ScriptOp::Down ? Feed::Down : c.op == ScriptOp::Move ? Feed::Move : Feed::Up, {c.x, c.y});
      RunFrame();
      return true;
    // Press and release go into separate frames, so the game sees the pointer held. The release
    // stays at the first position even if the object has moved.
    case ScriptOp::Tap: {
      Vector2 at;
      if (!Centre(c.a, at, error)) return false;
      Queue(Feed::Down, at);
      RunFrame();
      Queue(Feed::Up, at);
      RunFrame();
      return true;
    }
    case ScriptOp::Drag: {
      Vector2 from, to;
      // Both ends are fixed before the press; a target that moves during the drag is not followed.
      if (!Centre(c.a, from, error) || !Centre(c.b, to, error)) return false;
      Queue(Feed::Down, from);
      RunFrame();
      for (int i = 1; i <= kDragMoves; ++i) {
        // t runs from 1/kDragMoves to 1, so the last move reaches the target before the release.
        // From x = 100 to 300, t = 0.25 gives 150.
        float t = static_cast<float>(i) / kDragMoves;
        Queue(Feed::Move, from + (to - from) * t);
        RunFrame();
      }
      Queue(Feed::Up, to);
      RunFrame();
      return true;
    }
    case ScriptOp::Key: {
      std::string_view key = CanonicalKey(c.a);
      if (key.empty()) {
        error = "no key named " + Quoted(c.a);
        return false;
      }
      // A key the session takes for itself gets one frame and is not fed to the game.
      if (session_.HostKey(key)) {
        RunFrame();
        return true;
      }
      // The game's keys other than back are debug aids.
      if (!App::Debug() && !IsPlayerKey(key)) Log::Info("key " + std::string(key) + " ignored without --debug");
      else Queue(Feed::KeyDown, {}, key);
      RunFrame();
      // The release is queued under the same condition as the press, so an ignored key leaves no
      // stray release. Both frames run either way, which keeps a script's timing the same with and
      // without debug.
      if (App::Debug() || IsPlayerKey(key)) Queue(Feed::KeyUp, {}, key);
      RunFrame();
      return true;
    }
    case ScriptOp::Text: {
      GameObject* go = FindForScript(world, c.a);
      if (!go) {
        error = "no active object named " + Quoted(c.a);
        return false;
      }
      // An object without a text is a failure, unlike a text that is empty, which prints an empty
      // line.
      auto text = ShownText(*go);
      if (!text) {
        error = Quoted(c.a) + " shows no text";
        return false;
      }
      // One line per command: line breaks inside the text are written as \n.
      for (char ch : *text) {
        if (ch == '\n') out_ << "\\n";
        else if (ch != '\r') out_ << ch;
      }
      // Flushed so that a program driving the script through a pipe can read the answer before it
      // sends the next command.
      out_ << '\n' << std::flush;
      return true;
    }
    case ScriptOp::Active: {
      // The extra argument admits inactive objects, which answer false here instead of failing the
      // script.
      GameObject* go = FindForScript(world, c.a, true);
      if (!go) {
        error = "no object named " + Quoted(c.a);
        return false;
      }
      out_ << (go->ActiveInHierarchy() ? "true" : "false") << '\n' << std::flush;
      return true;
    }
    case ScriptOp::Sounds:
      out_ << SoundsJson(Audio::History()) << '\n' << std::flush;
      return true;
    case ScriptOp::Screenshot:
      return Screenshot(c.a, error);
    case ScriptOp::Prefs:
      out_ << session_.PrefsJson() << '\n' << std::flush;
      return true;
    case ScriptOp::Quit:
      session_.Quit();
      return true;
  }
  // Reached by an op without a case above; it fails the script rather than passing silently.
  error = "unhandled command";
  return false;
}

// Returns 0 on success, 2 for a script that cannot be read, 3 for a failed command and 4 for a
// failed screenshot.
int RunHeadless(Session& session) {
  const Options& o = session.options();
  HeadlessHost host(session, std::cout);
  int code = 0;
  if (o.script) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (*o.script != "-") {
      std::error_code ec;
      // A folder opens like a file and then reads as an empty script.
      const bool folder = std::filesystem::is_directory(*o.script, ec);
      if (!folder) file.open(*o.script);
      if (folder || !file) {
        Log::Error("cannot read script " + Quoted(*o.script) + (folder ? ": it is a folder" : ""));
        return 2;
      }
      in = &file;
    }
    ScriptResult r = RunScript(*in, host);
    if (!r.ok) {
      Log::Error("script line " + std::to_string(r.line) + ": " + r.reason);
      code = 3;
    } else if (!session.QuitRequested() && !StopSignalled()) {
      // A script that ends without "quit" leaves like a killed app: no quit hooks.
      Log::Info("script ended without quit");
    }
  } else {
    // A negative frame count runs until the game quits or a stop signal comes; 0 runs none, which
    // still allows a screenshot of the starting state.
    while (!session.QuitRequested() && !StopSignalled() &&
           (o.frames < 0 || static_cast<int64_t>(session.frames()) < o.frames))
      host.RunFrame();
  }
  // Skipped after a failed script, so code 3 stands. It comes before the Quit below, while the
  // session has not yet been told to end.
  if (code == 0 && !o.screenshot.empty()) {
    std::string error;
    if (!host.Screenshot(o.screenshot, error)) {
      Log::Error("screenshot: " + error);
      code = 4;
    }
  }
  // A stop signal while the script waits for its next line (stdin) quits here.
  if (!o.script || StopSignalled()) session.Quit();
  return code;
}

// session is the caller's own pointer: a restart replaces what it holds, and after a failed one it
// is null and the result is 1.
int RunHeadlessReplay(std::unique_ptr<Session>& session, const GameSetup& setup, ReplayPlayer& replay) {
  // A copy, because a restart replaces the session that owns these options.
  const std::string shot = session->options().screenshot;
  int sessions = 1;
  for (bool playing = true; playing;) {
    if (StopSignalled()) {
      session->Quit();
      break;
    }
    // Feed gives the session its recorded input and returns the step to take. A break inside the
    // switch leaves just the switch, so the steps that end the replay clear playing.
    switch (replay.Feed(*session)) {
      case ReplayPlayer::Step::Frame:
        if (session->QuitDone()) {
          Log::Error("replay: the game quit by itself after frame " + std::to_string(replay.frames()) +
                     ", before the recording did; the replay went its own way");
          playing = false;
          break;
        }
        // Uses the recording's frame time, not the one in the options, so the game advances by the
        // recorded steps.
        session->Frame(replay.frameTime());
        replay.FrameDone();
        break;
      case ReplayPlayer::Step::Restart: {
        std::string error;
        // The old session is handed over and gone whatever the outcome. On failure the function
        // must return at once, as the code after the loop dereferences session.
        session = RestartSession(std::move(session), setup, replay.awaySeconds(), error);
        if (!session) {
          Log::Error("replay: the session after the restart at frame " + std::to_string(replay.frames()) +
                     " cannot start: " + error);
          return 1;
        }
        ++sessions;
        break;
      }
      case ReplayPlayer::Step::Quit:
        session->Quit();
        playing = false;
        break;
      case ReplayPlayer::Step::End:
        playing = false;  // as the recorded run ended: no quit hooks
        break;
    }
  }
  Log::Info("replay: " + std::to_string(replay.frames()) + " frames in " + std::to_string(sessions) +
            (sessions == 1 ? " session" : " sessions"));
  if (!shot.empty()) {
    HeadlessHost host(*session, std::cout);
    std::string error;
    if (!host.Screenshot(shot, error)) {
      Log::Error("screenshot: " + error);
      return 4;
    }
  }
  return 0;
}

}  // namespace ff::host
