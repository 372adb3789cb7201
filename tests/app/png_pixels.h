#pragma once
// Reads a PNG back as RGBA pixels, for tests that check colours rather than bytes.
#include <SDL.h>
#include <SDL_image.h>

#include <string>

namespace ff::test {

struct Pixel {
  int r = 0, g = 0, b = 0, a = 0;
};

class PngPixels {
 public:
  explicit PngPixels(const std::string& path) {
    if (SDL_Surface* raw = IMG_Load(path.c_str())) {
      s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(raw);
    }
  }
  ~PngPixels() {
    if (s_) SDL_FreeSurface(s_);
  }
  PngPixels(const PngPixels&) = delete;
  PngPixels& operator=(const PngPixels&) = delete;

  bool ok() const { return s_ != nullptr; }
  int width() const { return s_ ? s_->w : 0; }
  int height() const { return s_ ? s_->h : 0; }
  Pixel At(int x, int y) const {
    if (!s_ || x < 0 || y < 0 || x >= s_->w || y >= s_->h) return {};
    const auto* p = static_cast<const uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  // Pixels in [x0, x1) x [y0, y1) for which pred holds.
  template <class Pred>
  int Count(int x0, int y0, int x1, int y1, Pred pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pred(At(x, y)) ? 1 : 0;
    return n;
  }

 private:
  SDL_Surface* s_ = nullptr;
};

}  // namespace ff::test
