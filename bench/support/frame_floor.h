#pragma once
// The floor a drawn frame is held against: three full passes over one 1080x1920 RGBA frame
// (8.3 MB), each a memcpy, the least any painter that clears, paints and reads the frame back
// could take. In cache, the same two frames every time (they fit a large last-level cache);
// out of cache, a round of frames larger than any cache, as on a phone where one frame alone
// outgrows it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/draw.h"

namespace ffbench {

class FrameFloor {
 public:
  static constexpr size_t kFrameBytes = size_t{ff::kScreenWidth} * ff::kScreenHeight * 4;
  // 12 frames (100 MB) for the out-of-cache round.
  explicit FrameFloor(bool inCache) : frames_(inCache ? 2 : 12) {
    buffer_.assign(kFrameBytes * frames_, 1);
  }
  // Three passes, each from one frame to the next.
  void ThreePasses() {
    for (int pass = 0; pass < 3; ++pass) {
      uint8_t* from = &buffer_[kFrameBytes * (next_ % frames_)];
      uint8_t* to = &buffer_[kFrameBytes * ((next_ + 1) % frames_)];
      std::memcpy(to, from, kFrameBytes);
      ++next_;
    }
  }
  const uint8_t* data() const { return buffer_.data(); }

  // The fastest of a few rounds, in ms: a floor, not an average.
  static double MeasureMs(bool inCache) {
    FrameFloor f(inCache);
    f.ThreePasses();
    double best = 1e9;
    for (int round = 0; round < 15; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      f.ThreePasses();
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
  }

 private:
  size_t frames_;
  size_t next_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace ffbench
