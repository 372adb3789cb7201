#include "host/sdl/window_policy.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ff::host {
namespace {

bool ContainsNoCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < word.size() &&
           std::tolower(static_cast<unsigned char>(text[i + j])) == std::tolower(static_cast<unsigned char>(word[j])))
      ++j;
    if (j == word.size()) return true;
  }
  return false;
}

}  // namespace

bool IsSoftwareRasteriser(std::string_view r) {
  for (std::string_view w : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer"})
    if (ContainsNoCase(r, w)) return true;
  return false;
}

RendererChoice ChooseRenderer(RendererMode mode, std::string_view gl, std::string_view sdlRenderDriver) {
  switch (mode) {
    case RendererMode::Gl: return {false, "asked for by --renderer gl"};
    case RendererMode::Software: return {true, "asked for by --renderer software"};
    case RendererMode::Auto: break;
  }
  if (!sdlRenderDriver.empty())
    return {sdlRenderDriver == "software", "asked for by SDL_RENDER_DRIVER=" + std::string(sdlRenderDriver)};
  if (gl.empty()) return {true, "no OpenGL context could be made"};
  if (IsSoftwareRasteriser(gl))
    return {true, "the only OpenGL is a CPU rasteriser (" + std::string(gl) + ")"};
  return {false, "OpenGL on " + std::string(gl)};
}

double PacingRate(int displayHz, bool batterySaver) {
  // Displays report 0 when they do not know; anything outside this range is not a real mode.
  double rate = displayHz >= 20 && displayHz <= 1000 ? displayHz : 60;
  return batterySaver ? std::min(rate, 30.0) : rate;
}

int64_t FramePacer::At(uint64_t frame) const {
  return origin_ + static_cast<int64_t>(std::llround(static_cast<double>(frame) * 1e9 / rate_));
}

void FramePacer::Reset(int64_t now, double rate) {
  rate_ = rate > 0 ? rate : 60;
  origin_ = now;
  frame_ = 0;
}

int64_t FramePacer::Next(int64_t now) {
  const int64_t next = At(++frame_);
  if (next >= now) return next;
  // Late: this frame starts now, and the schedule with it.
  ++resyncs_;
  Reset(now, rate_);
  return now;
}

void FramePacer::SetRate(int64_t now, double rate) {
  if (rate == rate_) return;
  // The new period counts from the start of the frame under way (never from a future one).
  Reset(std::min(At(frame_), now), rate);
}

}  // namespace ff::host
