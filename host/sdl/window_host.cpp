#include "host/sdl/window_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/keys.h"
#include "host/probe.h"
#include "host/replay.h"
#include "host/stop_signal.h"
#include "platform/app.h"
#include "platform/input.h"
#include "platform/log.h"

namespace ff::host {
namespace {

// SDL key codes to the game's key names; empty for keys the game never reads.
std::string_view KeyName(SDL_Keycode k) {
  static constexpr std::string_view kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                  "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                  "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static constexpr std::string_view kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static constexpr std::string_view kF[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                            "F7", "F8", "F9", "F10", "F11", "F12"};
  // Each of these key ranges is consecutive in SDL, so the distance from its first key indexes the
  // table: SDLK_c - SDLK_a is 2, which gives "C".
  if (k >= SDLK_a && k <= SDLK_z) return kLetters[k - SDLK_a];
  if (k >= SDLK_0 && k <= SDLK_9) return kDigits[k - SDLK_0];
  if (k >= SDLK_F1 && k <= SDLK_F12) return kF[k - SDLK_F1];
  switch (k) {
    case SDLK_ESCAPE:
    // The back key shares Escape's name, as keypad Enter shares Return's, so the game tests one
    // name for both.
    case SDLK_AC_BACK: return "Escape";
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_TAB: return "Tab";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    default: return {};
  }
}

// GL_RENDERER of a throwaway context on a hidden window; "" when none can be made. The context
// and its window are gone again when this returns.
std::string ProbeGlRenderer() {
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return {};
  std::string name;
  if (SDL_GLContext ctx = SDL_GL_CreateContext(w)) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    // Fetched through SDL at run time, so no GL library has to be linked. The text is copied into
    // name while the context that supplied it still exists.
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")))
      if (const unsigned char* s = get(kGlRenderer)) name = reinterpret_cast<const char*>(s);
    SDL_GL_MakeCurrent(w, nullptr);
    SDL_GL_DeleteContext(ctx);
  }
  SDL_DestroyWindow(w);
  return name;
}

// Position of a driver in SDL's list, as SDL_CreateRenderer wants it. The -1 for a missing name is
// also SDL's value for "first driver that fits the flags", so a miss still leaves SDL a choice.
int DriverIndex(std::string_view name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
  }
  return -1;
}

// Steady clock, so a change of the system time cannot shift frame deadlines.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Sleeps the bulk of the wait, then yields until the deadline.
void WaitUntil(int64_t deadline) {
  // With 1 ms left this sleeps 0.75 ms and yields through the last 0.25 ms; with kSpinNs or less
  // left it only yields, and a deadline already past returns at once.
  int64_t now = NowNs();
  if (deadline - now > WindowHost::kSpinNs)
    std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now - WindowHost::kSpinNs));
  while (NowNs() < deadline) std::this_thread::yield();
}

}  // namespace

// Takes things down in reverse order of dependence: the backends are unplugged before the members
// they point to go, and renderer_ is dropped before the SDL renderer it draws with, which goes
// before its window. systemPlugged_ keeps a host that never finished opening from clearing a
// backend it did not set.
WindowHost::~WindowHost() {
  if (systemPlugged_) System::SetBackend(nullptr);
  Audio::SetBackend(nullptr);
  audio_.Close();
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowHost::Open(std::string& error, int width, int height, RendererMode mode) {
  // Touch and mouse are fed separately; no synthesized copies of either.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // SIGINT and SIGTERM are the host's own (host/stop_signal.h), the same in both hosts; SDL's
  // would stand aside anyway where the signal was ignored when the game started.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL falls back to its offscreen driver when it finds no display, and probing Wayland with
  // no session prints to stderr: with neither display variable, there is no display. Asking for
  // a driver by SDL_VIDEODRIVER (offscreen in tests) is taken at its word.
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  const bool asked = wanted && *wanted;
  if (!asked && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string_view d = driver ? driver : "";
  if (!asked && (d == "offscreen" || d == "dummy" || d == "evdev")) {
    error = "no display server reachable";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  // Portrait, as tall as the desktop comfortably allows.
  int h = 960, w = 540;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
    h = static_cast<int>(usable.h * 0.9);
    w = h * kScreenWidth / kScreenHeight;
    if (w > usable.w * 0.9) {
      w = static_cast<int>(usable.w * 0.9);
      h = w * kScreenHeight / kScreenWidth;
    }
  }
  if (width > 0 && height > 0) {
    w = width;
    h = height;
  }
  window_ = SDL_CreateWindow("Fleetforge", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(w, 270),
                             std::max(h, 480), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 180, 320);
  const char* pinned = SDL_getenv("SDL_RENDER_DRIVER");
  std::string_view pin = pinned ? pinned : "";
  choice_ = ChooseRenderer(mode, mode == RendererMode::Auto && pin.empty() ? ProbeGlRenderer() : "", pin);
  if (!choice_.software) {
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl_) {
      choice_ = {true, "no accelerated renderer: " + std::string(SDL_GetError())};
    }
  }
  if (!sdl_) {
    // Blitting into SDL's own window framebuffer; with acceleration on, SDL would hand every
    // present to OpenGL as a texture, which on a CPU rasteriser costs more than the frame.
    // Read when the window surface is made, which creating this renderer does.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_ = SDL_CreateRenderer(window_, DriverIndex("software"), SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_) {
    error = SDL_GetError();
    return false;
  }
  renderer_ = std::make_unique<Renderer>(sdl_, fonts_);
  System::SetBackend(&system_);
  systemPlugged_ = true;
  ReadDisplayRate();
  return true;
}

// Asks the display the window is on now, hence the repeat call when it moves to another. A failed
// query gives 0, which PacingRate turns into 60.
void WindowHost::ReadDisplayRate() {
  SDL_DisplayMode m;
  const int display = SDL_GetWindowDisplayIndex(window_);
  displayHz_ = display >= 0 && SDL_GetCurrentDisplayMode(display, &m) == 0 ? m.refresh_rate : 0;
}

void WindowHost::FeedTap(Session& session) {
  const std::string& name = session.options().tap;
  if (name.empty() || tapStage_ >= 2 || paused_) return;
  if (tapStage_ == 0) {
    GameObject* go = FindForScript(session.world(), name);
    if (!go || !go->ActiveInHierarchy()) return;
    auto at = ScreenCentre(*go);
    if (!at) return;
    tapAt_ = *at;
    session.FeedPointerDown(tapAt_);
    tapStage_ = 1;
    Log::Info("--tap: pressed " + name);
  } else {
    session.FeedPointerUp(tapAt_);
    tapStage_ = 2;
  }
}

// In a 540x960 window with a 1080x1920 output, x = 270 becomes pixel 540, and the letterbox then
// maps that to logical coordinates. The lower bound of 1 avoids dividing by zero.
Vector2 WindowHost::WindowToLogical(float x, float y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  const Letterbox& b = renderer_->letterbox();
  // Window points to output pixels (they differ on high-DPI screens).
  return b.ToLogical({x * b.outW / std::max(ww, 1), y * b.outH / std::max(wh, 1)});
}

void WindowHost::SetPaused(bool paused) {
  // HandleEvent calls this after every window event, so only a real change may pass.
  if (paused == paused_) return;
  paused_ = paused;
  audio_.Pause(paused);
  if (paused) {
    // A release that arrives during the pause is dropped, which would leave the pointer stuck
    // down. This remembers to lift it on the first frame after resuming; the held flags are
    // cleared so that a late button or finger release is not taken as a second one.
    releaseOnResume_ = Input::GetPointer();
    mouseHeld_ = fingerHeld_ = false;
    Log::Info("paused: the window lost focus");
  } else {
    Log::Info("resumed");
  }
}

void WindowHost::ToggleFullscreen() {
  App::SetFullscreen(!App::Fullscreen());
  ApplyFullscreen();  // at once, as the key is pressed
}

void WindowHost::ApplyFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full == App::Fullscreen() || fullscreenFailed_ == App::Fullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, App::Fullscreen() ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    // Asked once per change: a display that refuses would refuse every frame.
    fullscreenFailed_ = App::Fullscreen();
    Log::Error(std::string("fullscreen: ") + SDL_GetError());
    return;
  }
  fullscreenFailed_.reset();
}

void WindowHost::HandleKey(const SDL_KeyboardEvent& k, bool down, Session& session) {
  const SDL_Keycode code = k.keysym.sym;
  if (down && !k.repeat) {
    if (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT))) {
      ToggleFullscreen();
      return;
    }
  }
  if (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT))) return;
  std::string_view name = KeyName(code);
  if (name.empty()) return;
  if (name == "M" || name == "B") {
    if (down && !k.repeat) session.HostKey(name);
    return;
  }
  if (paused_ || (!App::Debug() && !IsPlayerKey(name))) return;
  if (down) session.FeedKeyDown(name);
  else session.FeedKeyUp(name);
}

namespace {
// Window events after which the output may no longer show the frame painted last (a surface
// made anew, or uncovered and to be drawn again).
bool LosesPicture(uint8_t event) {
  switch (event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: return true;
    default: return false;
  }
}
}  // namespace

void WindowHost::HandleEvent(const SDL_Event& e, Session& session) {
  if (replaying_) {
    // The recording is the only input: the window is only closed, resized or moved.
    if (e.type == SDL_QUIT) session.Quit();
    if (e.type != SDL_WINDOWEVENT) return;
    if (LosesPicture(e.window.event)) renderer_->Forget();
    switch (e.window.event) {
      case SDL_WINDOWEVENT_CLOSE: session.Quit(); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: renderer_->UpdateOutputSize(); break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReadDisplayRate(); break;
      default: break;
    }
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      session.Quit();
      break;
    case SDL_WINDOWEVENT:
      if (LosesPicture(e.window.event)) renderer_->Forget();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: session.Quit(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: renderer_->UpdateOutputSize(); break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: ReadDisplayRate(); break;
        default: break;
      }
      if (!paused_ && (focusLost_ || minimized_)) session.FocusLost();
      if (paused_ && !focusLost_ && !minimized_) session.FocusGained();
      SetPaused(focusLost_ || minimized_);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(e.key, e.type == SDL_KEYDOWN, session);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (paused_ || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerHeld_) break;
      mouseHeld_ = true;
      session.FeedPointerDown(WindowToLogical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (paused_ || e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) break;
      session.FeedPointerMove(WindowToLogical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (paused_ || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
      mouseHeld_ = false;
      session.FeedPointerUp(WindowToLogical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (paused_ || mouseHeld_) break;
      int ww = 1, wh = 1;
      SDL_GetWindowSize(window_, &ww, &wh);
      Vector2 at = WindowToLogical(e.tfinger.x * ww, e.tfinger.y * wh);
      // Only the first finger is the pointer; the others are ignored until it lifts.
      if (e.type == SDL_FINGERDOWN) {
        if (fingerHeld_) break;
        fingerHeld_ = true;
        finger_ = e.tfinger.fingerId;
        session.FeedPointerDown(at);
      } else if (fingerHeld_ && e.tfinger.fingerId == finger_) {
        if (e.type == SDL_FINGERMOTION) {
          session.FeedPointerMove(at);
        } else {
          fingerHeld_ = false;
          session.FeedPointerUp(at);
        }
      }
      break;
    }
    default:
      break;
  }
}

// Draws the world afresh rather than reusing the last picture, because Run can leave its loop
// before the final frame is listed or painted.
bool WindowHost::SaveShot(Session& session, const std::string& path) {
  BuildDrawList(session.world(), list_);
  renderer_->Paint(list_);
  if (paused_) renderer_->PaintVeil("Paused");
  bool ok = renderer_->SavePng(path);
  if (ok) Log::Info("screenshot " + path);
  return ok;
}

int WindowHost::Run(Session& session, ReplayPlayer* replay) {
  const Options& o = session.options();
  replaying_ = replay != nullptr;
  // A recorded or replayed run steps by the fixed frame time, so that it plays back the same.
  const bool fixedStep = replaying_ || !o.record.empty();
  const float fixedDt = static_cast<float>(o.frameTime);
  bool ended = false;  // the replay ended as its recording did, without a quit
  // Logged here rather than in Open, so that these lines reach the log file too.
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl_, &info) == 0)
    Log::Info(std::string("renderer ") + info.name +
              (!renderer_->Software() && (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "") +
              (renderer_->Software() ? ", framebuffer acceleration off" : "") + ": " + choice_.reason);
  Log::Info("frame pacing at " + std::to_string(static_cast<int>(PacingRate(displayHz_, false))) + " fps" +
            (displayHz_ > 0 ? " (display " + std::to_string(displayHz_) + " Hz)" : " (the display reports no rate)") +
            (session.BatterySaver() ? ", battery saver on: 30" : ""));
  fonts_.Open();  // without a font, texts are left out and the rest is still drawn
  if (audio_.Open()) Audio::SetBackend(&audio_);
  audio_.SetMuted(Audio::Muted());

  const uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  // Frames start on absolute deadlines: the cap holds even where vsync is not honoured
  // (virtual displays, some drivers, the software renderer), without drifting.
  FramePacer pacer;
  pacer.Reset(NowNs(), PacingRate(displayHz_, session.BatterySaver()));
  int code = 0;
  bool screenshotDone = false;

  while (!session.QuitRequested()) {
    const uint64_t start = SDL_GetPerformanceCounter();
    float dt = fixedStep ? fixedDt : static_cast<float>(static_cast<double>(start - last) / freq);
    last = start;

    if (!paused_ && !replaying_) Input::BeginFrame(dt);
    if (paused_) {
      // Nothing moves while paused: wait for events instead of spinning.
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e, session);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, session);
    if (StopSignalled()) session.Quit();
    if (session.QuitRequested()) break;

    ApplyFullscreen();
    renderer_->UpdateOutputSize();
    if (!paused_) {
      if (releaseOnResume_) {
        releaseOnResume_ = false;
        if (Input::GetPointer()) session.FeedPointerUp(Input::PointerPosition());
      }
      if (replay) {
        const ReplayPlayer::Step step = replay->Feed(session);
        if (step == ReplayPlayer::Step::Quit) session.Quit();
        if (step == ReplayPlayer::Step::End) {
          ended = true;
          break;
        }
        // Restarts are refused before a window replay starts.
        if (step != ReplayPlayer::Step::Frame) break;
      }
      FeedTap(session);
      session.Frame(dt);
      if (replay) replay->FrameDone();
      if (session.QuitRequested()) break;
      BuildDrawList(session.world(), list_);
    } else {
      last = SDL_GetPerformanceCounter();  // paused time is not game time
    }
    // The last frame is read back before presenting, and a window whose renderer does not keep
    // its output between presents holds nothing of a frame skipped: that one is painted whole.
    const bool lastFrame = o.frames >= 0 && static_cast<int64_t>(session.frames()) >= o.frames;
    bool changed = true;
    if (paused_ || lastFrame)
      renderer_->Paint(list_);
    else
      changed = renderer_->PaintChanges(list_);  // a still screen is neither painted nor presented
    if (paused_) renderer_->PaintVeil("Paused");

    if (o.frames >= 0 && static_cast<int64_t>(session.frames()) >= o.frames) {
      if (!o.screenshot.empty()) {
        // Read back before presenting: after SDL_RenderPresent the back buffer is undefined.
        if (!renderer_->SavePng(o.screenshot)) code = 4;
        screenshotDone = true;
      }
      session.Quit();
      break;
    }
    if (changed) SDL_RenderPresent(sdl_);

    const int64_t now = NowNs();
    pacer.SetRate(now, PacingRate(displayHz_, session.BatterySaver()));
    WaitUntil(pacer.Next(now));
  }
  if (!o.screenshot.empty() && !screenshotDone && !SaveShot(session, o.screenshot)) code = 4;
  if (replay) Log::Info("replay: " + std::to_string(replay->frames()) + " frames in 1 session");
  if (!ended) session.Quit();
  return code;
}

}  // namespace ff::host
