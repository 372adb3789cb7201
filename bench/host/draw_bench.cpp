// Cost of painting one 1080x1920 frame offscreen with the software renderer: 300 rotated,
// scaled, tinted sprites and 50 cached text labels, the way screenshots and the software window
// draw. Scaled or tinted sprites are baked once (Renderer::BakedFor), so a steady frame pays
// only for blending and rotation.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "host/text.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "tests/support/alloc_count.h"

namespace {

using namespace ff;

TextureId MakeSprite() {
  constexpr int n = 64;
  std::vector<uint8_t> px(n * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      uint8_t* p = &px[(y * n + x) * 4];
      int dx = x - n / 2, dy = y - n / 2;
      p[0] = static_cast<uint8_t>(128 + x * 2);
      p[1] = static_cast<uint8_t>(64 + y * 3);
      p[2] = 200;
      p[3] = dx * dx + dy * dy < (n / 2) * (n / 2) ? 255 : 0;  // a disc with transparent corners
    }
  return CreateTexture("bench_sprite", n, n, px.data());
}

struct Scene {
  DrawList list;
  std::vector<std::string> labels;
  Scene(TextureId tex, int sprites, int texts, bool rotated = true) {
    labels.reserve(texts);
    for (int i = 0; i < texts; ++i) labels.push_back("Label " + std::to_string(i * 37));
    for (int i = 0; i < sprites; ++i) {
      QuadCommand q;
      q.texture = tex;
      q.centre = {static_cast<float>(40 + (i * 97) % 1000), static_cast<float>(40 + (i * 53) % 1840)};
      q.size = {96, 96};
      q.rotation = rotated ? static_cast<float>((i * 29) % 360) : 0.f;
      q.color = {1, 0.5f + (i % 5) * 0.1f, 1, 0.85f};
      list.AddQuad(DrawLayer::World, q);
    }
    for (int i = 0; i < texts; ++i) {
      TextCommand t;
      t.text = labels[i];
      t.fontSize = 42;
      t.rect = {static_cast<float>((i % 5) * 216), static_cast<float>(60 + (i / 5) * 180), 216, 60};
      list.AddText(DrawLayer::Screen, t);
    }
  }
};

void PaintFrame(benchmark::State& state, int sprites, int texts, bool rotated = true) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Log::SetStderr(false);
  host::Fonts fonts;
  fonts.Open();
  host::OffscreenTarget target(fonts);
  if (!target.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  TextureRegistry::Instance().Clear();
  Scene scene(MakeSprite(), sprites, texts, rotated);
  host::Renderer& r = target.renderer();
  r.Paint(scene.list);  // uploads and rasterises once, like a steady game frame
  for (auto _ : state) {
    r.Paint(scene.list);
    benchmark::DoNotOptimize(target.surface()->pixels);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  TextureRegistry::Instance().Clear();
  Log::SetStderr(true);
}

void BM_Frame300Sprites50Texts(benchmark::State& state) { PaintFrame(state, 300, 50); }
BENCHMARK(BM_Frame300Sprites50Texts)->Unit(benchmark::kMillisecond);

// Upright sprites, as most of the UI is: no rotation pass in the software blitter.
void BM_Frame300UprightSprites50Texts(benchmark::State& state) { PaintFrame(state, 300, 50, false); }
BENCHMARK(BM_Frame300UprightSprites50Texts)->Unit(benchmark::kMillisecond);

// The parts on their own, to see where the frame goes.
void BM_Frame300Sprites(benchmark::State& state) { PaintFrame(state, 300, 0); }
BENCHMARK(BM_Frame300Sprites)->Unit(benchmark::kMillisecond);
void BM_Frame50Texts(benchmark::State& state) { PaintFrame(state, 0, 50); }
BENCHMARK(BM_Frame50Texts)->Unit(benchmark::kMillisecond);

// Labels whose text changes every frame (a running counter) miss the cache.
void BM_Frame50ChangingTexts(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  host::Fonts fonts;
  fonts.Open();
  host::OffscreenTarget target(fonts);
  if (!target.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  Scene scene(kNoTexture, 0, 50);
  std::vector<std::string> texts(50);
  int frame = 0;
  for (auto _ : state) {
    scene.list.clear();
    for (int i = 0; i < 50; ++i) {
      texts[i] = std::to_string(frame * 50 + i);
      TextCommand t;
      t.text = texts[i];
      t.rect = {static_cast<float>((i % 5) * 216), static_cast<float>(60 + (i / 5) * 180), 216, 60};
      scene.list.AddText(DrawLayer::Screen, t);
    }
    target.renderer().Paint(scene.list);
    ++frame;
  }
}
BENCHMARK(BM_Frame50ChangingTexts)->Unit(benchmark::kMillisecond);

// One money label whose text changes every time (the counter of a merge screen), drawn at
// 64 px with its outline: the older way (SDL_ttf renders the whole label into a surface, which
// becomes a texture, kept in the label cache) against the glyph atlas. Reports the C and C++
// allocations per label.
template <class DrawLabel>
void ChangingLabel(benchmark::State& state, DrawLabel draw) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Log::SetStderr(false);
  host::Fonts fonts;
  fonts.Open();
  host::OffscreenTarget target(fonts);
  if (!target.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  std::string text;
  text.reserve(32);
  long n = 1234567;
  auto next = [&] {
    n += 7919;
    text.assign("$ ");
    text += std::to_string(n);  // short enough for the string's own buffer: no allocation
  };
  for (int i = 0; i < 20; ++i) {  // every digit seen once
    next();
    draw(target, fonts, text);
  }
  const long cxx = fftest::AllocationCount(), c = fftest::MallocCount();
  for (auto _ : state) {
    next();
    draw(target, fonts, text);
    SDL_RenderFlush(target.renderer().sdl());
  }
  state.counters["new/label"] =
      benchmark::Counter(static_cast<double>(fftest::AllocationCount() - cxx), benchmark::Counter::kAvgIterations);
  if (fftest::MallocCounted())
    state.counters["malloc/label"] =
        benchmark::Counter(static_cast<double>(fftest::MallocCount() - c), benchmark::Counter::kAvgIterations);
  Log::SetStderr(true);
}

void BM_ChangingLabelWholeLabelTexture(benchmark::State& state) {
  std::unique_ptr<host::TextCache> cache;
  ChangingLabel(state, [&](host::OffscreenTarget& target, host::Fonts& fonts, const std::string& text) {
    SDL_Renderer* r = target.renderer().sdl();
    if (!cache) cache = std::make_unique<host::TextCache>(r, fonts, 512);
    for (int outline : {3, 0}) {
      host::TextCache::Label l = cache->Get({text, 64, outline ? 0x000000ffu : 0xffd24affu, 0, 0, outline});
      if (!l.texture) continue;
      SDL_FRect d{100.f - outline, 100.f - outline, static_cast<float>(l.w), static_cast<float>(l.h)};
      SDL_RenderCopyF(r, l.texture, nullptr, &d);
    }
  });
  cache.reset();
}
BENCHMARK(BM_ChangingLabelWholeLabelTexture)->Unit(benchmark::kMicrosecond);

void BM_ChangingLabelGlyphAtlas(benchmark::State& state) {
  ChangingLabel(state, [](host::OffscreenTarget& target, host::Fonts&, const std::string& text) {
    host::TextPainter& p = target.renderer().text();
    p.Draw({text, 64, 0, 0, 3, 0x000000}, 97, 97);
    p.Draw({text, 64, 0, 0, 0, 0xffd24a}, 100, 100);
  });
}
BENCHMARK(BM_ChangingLabelGlyphAtlas)->Unit(benchmark::kMicrosecond);

}  // namespace
