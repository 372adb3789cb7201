#pragma once
// The picture of the sample house ad (content/house_ads/tidepool_icon.png): a made-up puzzle
// game's icon, drawn here so the shipped file can be checked against its source and remade.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace fftest {

constexpr int kHouseAdIconSize = 256;

// Coverage of a rounded rectangle at pixel centre (px, py), 4x4 samples per pixel.
inline float RoundedCoverage(float px, float py, float x, float y, float w, float h, float r) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      float qx = px + (sx + 0.5f) / 4.f - 0.5f, qy = py + (sy + 0.5f) / 4.f - 0.5f;
      float cx = std::clamp(qx, x + r, x + w - r), cy = std::clamp(qy, y + r, y + h - r);
      float dx = qx - cx, dy = qy - cy;
      if (qx >= x && qx <= x + w && qy >= y && qy <= y + h && dx * dx + dy * dy <= r * r) ++inside;
    }
  return inside / 16.f;
}

// RGBA8, straight alpha, kHouseAdIconSize square.
inline std::vector<uint8_t> HouseAdIcon() {
  const int n = kHouseAdIconSize;
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4, 0);
  auto blend = [&](int x, int y, float r, float g, float b, float a) {
    uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
    float da = p[3] / 255.f, out = a + da * (1 - a);
    if (out <= 0) return;
    auto mix = [&](uint8_t d, float s) {
      return static_cast<uint8_t>(std::lround((s * a + d / 255.f * da * (1 - a)) / out * 255.f));
    };
    p[0] = mix(p[0], r);
    p[1] = mix(p[1], g);
    p[2] = mix(p[2], b);
    p[3] = static_cast<uint8_t>(std::lround(out * 255.f));
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      // The sea: a rounded square, bright shallows at the top to deep water below.
      float c = RoundedCoverage(fx, fy, 0, 0, n, n, 52);
      if (c <= 0) continue;
      float t = fy / n;
      blend(x, y, 0.12f + (0.03f - 0.12f) * t, 0.72f + (0.30f - 0.72f) * t, 0.80f + (0.45f - 0.80f) * t, c);
      // Eight sand tiles of a sliding puzzle, the ninth place empty (bottom right).
      for (int ty = 0; ty < 3; ++ty)
        for (int tx = 0; tx < 3; ++tx) {
          if (tx == 2 && ty == 2) continue;
          float s = 62, gap = 12, ox = 29 + tx * (s + gap), oy = 29 + ty * (s + gap);
          float shadow = RoundedCoverage(fx, fy - 5, ox, oy, s, s, 12);
          if (shadow > 0) blend(x, y, 0.02f, 0.16f, 0.26f, shadow * 0.45f);
          float tc = RoundedCoverage(fx, fy, ox, oy, s, s, 12);
          if (tc > 0) {
            bool dark = (tx + ty) % 2 == 1;
            blend(x, y, dark ? 0.96f : 1.0f, dark ? 0.80f : 0.90f, dark ? 0.55f : 0.68f, tc);
          }
          // A shell on the middle tile: a coral disc with a pale centre.
          if (tx == 1 && ty == 1) {
            float cx = ox + s / 2, cy = oy + s / 2, d = std::hypot(fx - cx, fy - cy);
            float ring = std::clamp(19.5f - d, 0.f, 1.f);
            if (ring > 0) blend(x, y, 0.96f, 0.42f, 0.36f, ring);
            float core = std::clamp(8.5f - d, 0.f, 1.f);
            if (core > 0) blend(x, y, 1.0f, 0.86f, 0.78f, core);
          }
        }
      // A wave crest through the empty place.
      float wave = 208 + 7 * std::sin(fx / 11.f);
      float wc = std::clamp(4.5f - std::fabs(fy - wave), 0.f, 1.f) * (fx > 170 && fx < 238 ? 1.f : 0.f);
      if (wc > 0) blend(x, y, 0.92f, 0.98f, 1.0f, wc * c);
    }
  return px;
}

}  // namespace fftest
