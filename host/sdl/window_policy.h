#pragma once
// The window's decisions as pure functions, so they can be tested without a display: which
// SDL renderer to use, and when each frame may start.
#include <cstdint>
#include <string>
#include <string_view>

namespace ff::host {

// --renderer: auto picks by the OpenGL found; the others force one (tests, comparisons).
enum class RendererMode : uint8_t { Auto, Gl, Software };

// True when an OpenGL renderer string names a CPU rasteriser (Mesa's llvmpipe, softpipe,
// swrast, the "Software Rasterizer" of some drivers): drawing through it costs more CPU than
// SDL's own software renderer does.
bool IsSoftwareRasteriser(std::string_view glRenderer);

struct RendererChoice {
  bool software = false;  // SDL's software renderer with framebuffer acceleration off
  std::string reason;     // for the log line
};
// glRenderer: GL_RENDERER of a probe context, empty when no GL context could be made.
// sdlRenderDriver: the SDL_RENDER_DRIVER the environment names, if any: taken at its word
// when the mode is Auto (tests pin the renderer that way).
RendererChoice ChooseRenderer(RendererMode mode, std::string_view glRenderer, std::string_view sdlRenderDriver = {});

// Frames per second the window paces at: the display's refresh rate (60 when it reports none
// or nonsense), at most 30 with the battery saver.
double PacingRate(int displayHz, bool batterySaver);

// Absolute frame deadlines on a nanosecond clock. Deadline k after the last reset is
// origin + k / rate, computed afresh each time, so rounding never accumulates. A frame that
// ends after its deadline starts the next one at once and puts the origin there: the frames
// that follow keep their full period instead of racing to catch up.
class FramePacer {
 public:
  // Starts counting from now at rate frames per second.
  void Reset(int64_t nowNs, double rate);
  // A frame ended at nowNs: the time the next frame should start (nowNs itself when late).
  int64_t Next(int64_t nowNs);
  // A new rate (display change, battery saver) from now; no-op when unchanged.
  void SetRate(int64_t nowNs, double rate);

  double rate() const { return rate_; }
  int64_t period() const { return static_cast<int64_t>(1e9 / rate_); }
  uint64_t resyncs() const { return resyncs_; }  // late frames so far

 private:
  int64_t At(uint64_t frame) const;
  double rate_ = 60;
  int64_t origin_ = 0;
  uint64_t frame_ = 0;
  uint64_t resyncs_ = 0;
};

}  // namespace ff::host
