#pragma once
// The desktop host: one portrait window showing the 1080x1920 logical screen letterboxed,
// resizable, F11 or Alt+Enter for fullscreen, high-DPI aware, paced at the display's refresh
// rate (30 fps at most with the battery saver, B), paused while it has no focus. Mouse and first
// finger are the primary pointer. M mutes (saved). Where the only OpenGL is a CPU rasteriser,
// SDL's software renderer draws straight into the window's framebuffer instead.
#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "host/renderer.h"
#include "host/sdl/mixer_audio.h"
#include "host/sdl/sdl_system.h"
#include "host/sdl/window_policy.h"
#include "host/session.h"
#include "host/text.h"
#include "platform/draw.h"

namespace ff::host {

class ReplayPlayer;

class WindowHost {
 public:
  WindowHost() = default;
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens video, the window (width x height points, or fitted to the desktop when 0) and its
  // renderer (see ChooseRenderer). False, with the reason, when there is no display.
  bool Open(std::string& error, int width = 0, int height = 0, RendererMode mode = RendererMode::Auto);
  // The frame loop until the game quits or the window closes; returns the exit code. With a
  // replay, its events are the only input (the window's own mouse and keys are ignored, its
  // focus too; closing it quits) and each frame steps the game by the recorded frame time,
  // paced by the display as ever. Recording (--record) steps by --frame-time as well.
  int Run(Session& session, ReplayPlayer* replay = nullptr);

  // The last part of a frame's wait is spent yielding rather than sleeping: the kernel wakes a
  // sleeper up to a few tenths of a millisecond late.
  static constexpr int64_t kSpinNs = 250'000;

  // One SDL event: pointer and keys to the input feed, window events to pause, resize and quit.
  void HandleEvent(const SDL_Event& e, Session& session);
  bool paused() const { return paused_; }
  const Renderer& renderer() const { return *renderer_; }
  const RendererChoice& rendererChoice() const { return choice_; }
  // The display's refresh rate in Hz (0 when it reports none).
  int displayHz() const { return displayHz_; }
  SDL_Window* window() const { return window_; }

 private:
  void HandleKey(const SDL_KeyboardEvent& k, bool down, Session& session);
  Vector2 WindowToLogical(float x, float y) const;  // window points -> logical px
  void SetPaused(bool paused);
  // F11 and Alt+Enter: the switch (App::Fullscreen) changes, and the window with it.
  void ToggleFullscreen();
  // The window as the switch asks, checked every frame (the game's settings change it too).
  void ApplyFullscreen();
  bool SaveShot(Session& session, const std::string& path);
  void ReadDisplayRate();
  void FeedTap(Session& session);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  Fonts fonts_;
  std::unique_ptr<Renderer> renderer_;
  MixerAudio audio_;
  SdlSystem system_;  // the browser and the clipboard, while the window is open
  bool systemPlugged_ = false;
  DrawList list_;
  bool paused_ = false;
  std::optional<bool> fullscreenFailed_;  // the state the display last refused
  bool focusLost_ = false, minimized_ = false;
  bool releaseOnResume_ = false;
  bool mouseHeld_ = false;
  SDL_FingerID finger_ = 0;
  bool fingerHeld_ = false;
  RendererChoice choice_;
  int displayHz_ = 0;
  bool replaying_ = false;
  int tapStage_ = 0;  // --tap: 0 waiting for the object, 1 pressed, 2 done
  Vector2 tapAt_{};
};

}  // namespace ff::host
