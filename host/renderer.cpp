#include "host/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/pixel_spans.h"
#include "platform/log.h"

namespace ff::host {
namespace {

// Clamps before rounding, so 0.5 gives 128 and 1.7 gives 255 instead of wrapping.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

// At 4 bytes a pixel a 512 x 512 sprite takes 1 MiB, so 96 of those fit.
constexpr size_t kBakedBudget = size_t{96} << 20;  // bytes of baked sprites kept
// Red is in the top byte and alpha in the lowest, so a shift right by 8 leaves plain RGB for the
// text painter. Opaque white is 0xffffffff, which the sprite paths test for to skip tinting.
uint32_t Rgba(const Color& c) {
  return (uint32_t{Byte(c.r)} << 24) | (uint32_t{Byte(c.g)} << 16) | (uint32_t{Byte(c.b)} << 8) | Byte(c.a);
}

}  // namespace

// Takes the smaller of the two ratios so that the whole logical screen fits, and centres it. For a
// logical screen of 100 x 200 in a 300 x 400 output the scale is min(3, 2) = 2, the picture is 200
// x 400, offX is 50 and offY is 0. An output of size 0 counts as 1, which keeps the scale above
// zero.
Letterbox Letterbox::Fit(int outW, int outH) {
  Letterbox b;
  b.outW = std::max(outW, 1);
  b.outH = std::max(outH, 1);
  b.scale = std::min(static_cast<float>(b.outW) / kScreenWidth, static_cast<float>(b.outH) / kScreenHeight);
  b.offX = std::floor((b.outW - kScreenWidth * b.scale) * 0.5f);
  b.offY = std::floor((b.outH - kScreenHeight * b.scale) * 0.5f);
  return b;
}

// The offsets were floored in Fit, so these casts lose nothing.
SDL_Rect Letterbox::ScreenRect() const {
  return {static_cast<int>(offX), static_cast<int>(offY), static_cast<int>(std::lround(kScreenWidth * scale)),
          static_cast<int>(std::lround(kScreenHeight * scale))};
}

Renderer::Renderer(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), text_(renderer, fonts) {
  meshScratch_.reserve(1024);
  SDL_RendererInfo info;
  // If the query fails software_ stays false, and everything is drawn by the general SDL calls.
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  UpdateOutputSize();
}

namespace {
void FreeTex(SDL_Texture*& t, SDL_Surface*& s) {
  if (t) SDL_DestroyTexture(t);
  if (s) SDL_FreeSurface(s);
  t = nullptr;
  s = nullptr;
}
}  // namespace

Renderer::~Renderer() {
  text_.Clear();
  baked_.Clear([](Baked& b) {
    if (b.texture) SDL_DestroyTexture(b.texture);
    if (b.pixels) SDL_FreeSurface(b.pixels);
  });
  for (auto& t : textures_) FreeTex(t.texture, t.surface);
  FreeTex(white_.texture, white_.surface);
  if (scratch_) SDL_DestroyTexture(scratch_);
}

void Renderer::UpdateOutputSize() {
  // Starting from the logical size means that a query which fails without setting them gives a
  // scale of 1 and no bars.
  int w = kScreenWidth, h = kScreenHeight;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)
    Log::Error(std::string("renderer: no output size: ") + SDL_GetError());
  // Glyphs are rasterised per output pixel size: a new scale only asks for other sizes.
  box_ = Letterbox::Fit(w, h);
}

// One white pixel that stands in for a texture when a plain quad is turned; its colour then comes
// from the tint. The surface copy exists only on the software renderer, where PaintTurnedQuad
// samples it. If creation fails the next call tries again.
const Renderer::Tex* Renderer::White() {
  if (!white_.texture) {
    const uint8_t px[4] = {255, 255, 255, 255};
    white_.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!white_.texture) return nullptr;
    SDL_UpdateTexture(white_.texture, nullptr, px, 4);
    SDL_SetTextureBlendMode(white_.texture, SDL_BLENDMODE_BLEND);
    if (software_) white_.surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (white_.surface) SDL_FillRect(white_.surface, nullptr, 0xffffffffu);
    white_.w = white_.h = 1;
    white_.version = 1;
  }
  return &white_;
}

const Renderer::Tex* Renderer::TextureFor(TextureId id) {
  const TextureInfo* info = TextureRegistry::Instance().Get(id);
  if (!info || info->width <= 0 || info->height <= 0 || info->pixels.empty()) return nullptr;
  if (textures_.size() < id) textures_.resize(id);
  Tex& t = textures_[id - 1];
  if (t.texture && t.version == info->version) return &t;
  if (t.texture && (t.w != info->width || t.h != info->height)) FreeTex(t.texture, t.surface);
  if (!t.texture) {
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, info->width,
                                  info->height);
    if (!t.texture) {
      Log::Error("renderer: cannot create texture \"" + info->name + "\": " + SDL_GetError());
      t = {};
      return nullptr;
    }
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    if (!software_) SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    if (software_) t.surface = SDL_CreateRGBSurfaceWithFormat(0, info->width, info->height, 32, SDL_PIXELFORMAT_ARGB8888);
    t.w = info->width;
    t.h = info->height;
  }
  // Textures in the renderer's own format blit without a conversion per pixel.
  uploadScratch_.resize(info->pixels.size());
  SDL_ConvertPixels(info->width, info->height, SDL_PIXELFORMAT_RGBA32, info->pixels.data(), info->width * 4,
                    SDL_PIXELFORMAT_ARGB8888, uploadScratch_.data(), info->width * 4);
  SDL_UpdateTexture(t.texture, nullptr, uploadScratch_.data(), info->width * 4);
  if (t.surface) {
    for (int y = 0; y < info->height; ++y)
      std::memcpy(static_cast<uint8_t*>(t.surface->pixels) + y * t.surface->pitch,
                  uploadScratch_.data() + static_cast<size_t>(y) * info->width * 4,
                  static_cast<size_t>(info->width) * 4);
  }
  t.opaque = true;
  for (size_t i = 3; i < info->pixels.size() && t.opaque; i += 4) t.opaque = info->pixels[i] == 255;
  t.version = info->version;
  ++uploads_;
  return &t;
}

Renderer::Baked* Renderer::BakedFor(TextureId id, const Tex& tex, const SDL_Rect& src, int w, int h,
                                    uint32_t rgba) {
  uint64_t hash = id;
  HashMix(hash, tex.version);
  HashMix(hash, (static_cast<uint64_t>(static_cast<uint32_t>(src.x)) << 32) | static_cast<uint32_t>(src.y));
  HashMix(hash, (static_cast<uint64_t>(static_cast<uint32_t>(src.w)) << 32) | static_cast<uint32_t>(src.h));
  HashMix(hash, (static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32) | static_cast<uint32_t>(h));
  HashMix(hash, rgba);
  if (Baked* b = baked_.Find(hash, [&](const Baked& b) {
        return b.id == id && b.version == tex.version && b.src.x == src.x && b.src.y == src.y && b.src.w == src.w &&
               b.src.h == src.h && b.w == w && b.h == h && b.rgba == rgba;
      }))
    return b;

  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_Rect s = src;
  if (s.w == w && s.h == h) {
    SDL_SetSurfaceBlendMode(tex.surface, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(tex.surface, &s, out, nullptr);
  } else {
    SDL_SoftStretchLinear(tex.surface, &s, out, nullptr);
  }
  const uint32_t mr = rgba >> 24, mg = (rgba >> 16) & 255, mb = (rgba >> 8) & 255, ma = rgba & 255;
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      if (rgba != 0xffffffffu) {
        uint32_t a = ((p >> 24) * ma + 127) / 255, r = (((p >> 16) & 255) * mr + 127) / 255,
                 g = (((p >> 8) & 255) * mg + 127) / 255, b = ((p & 255) * mb + 127) / 255;
        p = row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
      opaque = opaque && (p >> 24) == 255;
    }
  }
  ++bakes_;

  auto evict = [this](Baked& b) {
    if (b.texture) SDL_DestroyTexture(b.texture);
    if (b.pixels) SDL_FreeSurface(b.pixels);
    bakedBytes_ -= b.bytes;
    b = {};
  };
  Baked& b = baked_.Insert(hash, evict);
  b = {id, tex.version, src, w, h, rgba, out, nullptr, opaque, static_cast<size_t>(w) * h * 4};
  bakedBytes_ += b.bytes;
  Baked* kept = &b;
  while (bakedBytes_ > kBakedBudget && baked_.size() > 1 && baked_.EvictOldest(evict)) {
  }
  return kept;
}

SDL_Surface* Renderer::Direct() {
  if (!software_ || !ownSpans_) return nullptr;
  SDL_Surface* s = target_;
  if (!s)
    if (SDL_Window* win = SDL_RenderGetWindow(renderer_)) s = SDL_GetWindowSurface(win);
  if (!s || s->w != box_.outW || s->h != box_.outH || SDL_MUSTLOCK(s)) return nullptr;
  const Uint32 format = s->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return nullptr;
  SDL_RenderFlush(renderer_);  // what was queued lies under what is painted now
  return s;
}

namespace {

// As SDL's blit places src's rectangle from with its top left at (x, y): the part of from inside
// the source, then the part of that inside the clip; row(target, source, n) for each row of it.
template <class Row>
void EachBlitRow(SDL_Surface* out, const SDL_Surface* src, const SDL_Rect& from, int x, int y, const SDL_Rect& clip,
                 Row&& row) {
  const SDL_Rect whole{0, 0, src->w, src->h};
  SDL_Rect in;
  if (!SDL_IntersectRect(&from, &whole, &in)) return;
  const SDL_Rect want{x + in.x - from.x, y + in.y - from.y, in.w, in.h};
  SDL_Rect area;
  if (!SDL_IntersectRect(&want, &clip, &area)) return;
  const int sx = in.x + area.x - want.x, sy = in.y + area.y - want.y;
  for (int r = 0; r < area.h; ++r) {
    auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) +
                                          static_cast<size_t>(area.y + r) * out->pitch) + area.x;
    const auto* p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                      static_cast<size_t>(sy + r) * src->pitch) + sx;
    row(d, p, area.w);
  }
}

}  // namespace

void Renderer::Blit(SDL_Surface* out, const SDL_Surface* src, const SDL_Rect& from, int x, int y, bool opaque) {
  EachBlitRow(out, src, from, x, y, clip_, [&](uint32_t* d, const uint32_t* p, int n) {
    if (opaque)
      std::memcpy(d, p, static_cast<size_t>(n) * 4);
    else if (scalarLanes_)
      px::BlendRow<px::ScalarLanes>(d, p, n);
    else
      px::BlendRow<px::FastLanes>(d, p, n);
  });
}

void Renderer::BlitFaded(SDL_Surface* out, const SDL_Surface* src, const SDL_Rect& from, int x, int y, Uint8 alpha) {
  if (alpha == 0) return;
  if (alpha == 255) {
    Blit(out, src, from, x, y, false);
    return;
  }
  EachBlitRow(out, src, from, x, y, clip_, [&](uint32_t* d, const uint32_t* p, int n) {
    if (scalarLanes_)
      px::BlendRowFaded<px::ScalarLanes>(d, p, n, alpha);
    else
      px::BlendRowFaded<px::FastLanes>(d, p, n, alpha);
  });
}

namespace {

// Whole pixels whose centres lie inside a clip rectangle (logical px), as a rasteriser would
// cover them, on the screen; false when none.
bool PixelClip(const Letterbox& box, const SDL_Rect& screen, const Rect& c, SDL_Rect& out) {
  Vector2 a = box.ToPixel({c.x, c.y}), b = box.ToPixel({c.x + c.w, c.y + c.h});
  SDL_Rect want{static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)), 0, 0};
  want.w = static_cast<int>(std::lround(b.x)) - want.x;
  want.h = static_cast<int>(std::lround(b.y)) - want.y;
  return SDL_IntersectRect(&screen, &want, &out) == SDL_TRUE;
}

PixelBox BoxOf(const SDL_Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }
SDL_Rect RectOf(const PixelBox& b) { return {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0}; }

// A pixel edge far outside any output for what is not a number or is out of range.
int Edge(float v, bool low) {
  constexpr float kFar = 1 << 24;
  if (!(v > -kFar && v < kFar)) return low ? -(1 << 24) : (1 << 24);
  return static_cast<int>(low ? std::floor(v) : std::ceil(v));
}

}  // namespace

void Renderer::Paint(const DrawList& list) {
  Record(list, next_);
  PaintWhole(list);
  Keep(list);
}

void Renderer::Keep(const DrawList& list) {
  std::swap(shown_, next_);
  kept_ = true;
  keptBox_ = box_;
  keptClear_ = list.clearColor;
}

void Renderer::PaintWhole(const DrawList& list) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect screen = box_.ScreenRect();
  SDL_SetRenderDrawColor(renderer_, Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b), 255);
  SDL_RenderFillRect(renderer_, &screen);
  // Nothing spills into the bars.
  SDL_RenderSetClipRect(renderer_, &screen);
  clip_ = screen;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  // Clip rectangles are in logical px: to output pixels, always inside the letterbox.
  uint32_t clip = 0;
  bool clipEmpty = false;
  for (DrawLayer layer : {DrawLayer::World, DrawLayer::Screen, DrawLayer::Toast}) {
    for (const DrawItem& it : list.items()) {
      if (it.layer != layer) continue;
      if (it.clip != clip) {
        clip = it.clip;
        clipEmpty = false;
        SDL_Rect r = screen;
        if (const Rect* c = list.ClipOf(it))
          if (!PixelClip(box_, screen, *c, r)) clipEmpty = true;
        if (!clipEmpty) SDL_RenderSetClipRect(renderer_, &r);
        clip_ = r;
      }
      if (clipEmpty) continue;  // nothing of it would show
      switch (it.kind) {
        case DrawKind::Quad:
          if (it.index < list.quads().size()) PaintQuad(list.quads()[it.index]);
          break;
        case DrawKind::Text:
          if (it.index < list.texts().size()) PaintText(list.texts()[it.index]);
          break;
        case DrawKind::Mesh:
          if (it.index < list.meshes().size()) PaintMesh(list, list.meshes()[it.index]);
          break;
      }
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::Record(const DrawList& list, FrameRecord& into) {
  into.Clear();
  const SDL_Rect screen = box_.ScreenRect();
  auto& registry = TextureRegistry::Instance();
  auto version = [&](TextureId id) {
    const TextureInfo* info = id != kNoTexture ? registry.Get(id) : nullptr;
    return info ? info->version : 0u;
  };
  for (DrawLayer layer : {DrawLayer::World, DrawLayer::Screen, DrawLayer::Toast}) {
    for (const DrawItem& it : list.items()) {
      if (it.layer != layer) continue;
      SDL_Rect r = screen;
      PixelBox clip = BoxOf(screen);
      if (const Rect* c = list.ClipOf(it)) clip = PixelClip(box_, screen, *c, r) ? BoxOf(r) : PixelBox{};
      switch (it.kind) {
        case DrawKind::Quad:
          if (it.index < list.quads().size()) {
            const QuadCommand& q = list.quads()[it.index];
            // A turn PaintQuad leaves out is no change: the halo of a turning ship stays upright.
            if (q.rotation != 0 && q.fill >= 1 &&
                ShownTurn(q.rotation, std::abs(q.size.x) * box_.scale, std::abs(q.size.y) * box_.scale) == 0) {
              QuadCommand upright = q;
              upright.rotation = 0;
              into.AddQuad(it.index, upright, clip, version(upright.texture));
            } else {
              into.AddQuad(it.index, q, clip, version(q.texture));
            }
          }
          break;
        case DrawKind::Text:
          if (it.index < list.texts().size()) into.AddText(it.index, list.texts()[it.index], clip);
          break;
        case DrawKind::Mesh:
          if (it.index < list.meshes().size()) {
            const MeshCommand& m = list.meshes()[it.index];
            into.AddMesh(it.index, list, m, clip, version(m.texture));
          }
          break;
      }
    }
  }
}

PixelBox Renderer::BoundsOf(const FrameRecord& record, FrameRecord::Entry& e) {
  if (e.bounded) return e.bounds;
  e.bounded = true;
  e.bounds = {};
  if (e.clip.Empty()) return e.bounds;
  // Two pixels of margin: SDL's own rounding of fills and copies, smoothed edges, baked
  // sprites placed on whole pixels.
  constexpr int kPad = 2;
  PixelBox b;
  switch (e.kind) {
    case DrawKind::Quad: {
      const QuadCommand& q = record.QuadOf(e);
      if (q.color.a <= 0 || q.fill <= 0 || q.size.x == 0 || q.size.y == 0) return e.bounds;
      const Vector2 c = box_.ToPixel(q.centre);
      const float hw = std::abs(q.size.x) * box_.scale * 0.5f, hh = std::abs(q.size.y) * box_.scale * 0.5f;
      float ex = hw, ey = hh;
      if (q.rotation != 0) {
        const double rad = q.rotation * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::abs(std::cos(rad))), sn = static_cast<float>(std::abs(std::sin(rad)));
        ex = hw * cs + hh * sn;
        ey = hw * sn + hh * cs;
      }
      b = {Edge(c.x - ex, true) - kPad, Edge(c.y - ey, true) - kPad, Edge(c.x + ex, false) + kPad,
           Edge(c.y + ey, false) + kPad};
      break;
    }
    case DrawKind::Text: {
      PlacedText p;
      if (!PlaceText(record.TextOf(e), p)) return e.bounds;
      // A wrapped line can outgrow its width by a glyph wider than the wrap.
      const int padX = kPad + p.outline + (p.block.wrap > 0 ? p.block.px : 0), padY = kPad + p.outline;
      b = {Edge(p.x, true) - padX, Edge(p.y, true) - padY, Edge(p.x + static_cast<float>(p.w), false) + padX,
           Edge(p.y + static_cast<float>(p.h), false) + padY};
      break;
    }
    case DrawKind::Mesh: {
      if (e.extent.w < 0) return e.bounds;  // no vertices
      const Vector2 a = box_.ToPixel({e.extent.x, e.extent.y});
      const Vector2 z = box_.ToPixel({e.extent.x + e.extent.w, e.extent.y + e.extent.h});
      b = {Edge(a.x, true) - kPad, Edge(a.y, true) - kPad, Edge(z.x, false) + kPad, Edge(z.y, false) + kPad};
      break;
    }
  }
  e.bounds = b.Intersect(e.clip);
  return e.bounds;
}

bool Renderer::PaintChanges(const DrawList& list) {
  damage_.Clear();
  Record(list, next_);
  const SDL_Rect screen = box_.ScreenRect();
  const bool known = kept_ && keptBox_.outW == box_.outW && keptBox_.outH == box_.outH &&
                     keptBox_.scale == box_.scale && keptBox_.offX == box_.offX && keptBox_.offY == box_.offY &&
                     keptClear_ == list.clearColor;
  if (known) {
    MatchFrames(shown_, next_);
    for (FrameRecord::Entry& e : shown_.entries())
      if (e.match == FrameRecord::kUnmatched) damage_.Add(BoundsOf(shown_, e));
    for (FrameRecord::Entry& e : next_.entries()) {
      if (e.match == FrameRecord::kUnmatched) {
        damage_.Add(BoundsOf(next_, e));
      } else {
        FrameRecord::Entry& was = shown_.entries()[e.match];
        e.bounded = was.bounded;  // the same command: the same place
        e.bounds = was.bounds;
      }
    }
    if (damage_.Empty()) {
      std::swap(shown_, next_);  // the same frame; the copy just made is as good as the old one
      return false;
    }
    if (layer_.count > 0 && !LayerHolds()) layer_.count = 0;
  } else {
    layer_.count = 0;  // nothing is known of what its commands were
  }
  // Past about half the screen, the rectangles' walks and overdraw cost more than one pass.
  const int64_t whole = int64_t{screen.w} * screen.h;
  if (!known || !software_ || damage_.Area() * 2 > whole) {
    PaintWhole(list);
    damage_.Clear();
    damage_.Add(BoxOf(screen));
    Keep(list);
    return true;
  }
  SDL_Surface* out = Direct();
  // The largest box the layer does not hold; the layer is painted anew for it unless another
  // box uses it this frame.
  const PixelBox* uncovered = nullptr;
  bool used = false;
  for (const PixelBox& box : damage_.boxes()) {
    if (layer_.count > 0 && box.Intersect(layer_.box) == box)
      used = true;
    else if (!uncovered || box.Area() > uncovered->Area())
      uncovered = &box;
  }
  for (const PixelBox& box : damage_.boxes()) {
    if (out && layer_.count > 0 && box.Intersect(layer_.box) == box)
      RestoreBox(list, out, box);
    else if (!(out && &box == uncovered && !used && BuildLayer(list, out, box)))
      PaintBox(list, box);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  Keep(list);
  return true;
}

bool Renderer::LayerHolds() {
  auto& b = shown_.entries();
  auto& a = next_.entries();
  size_t i = 0, j = 0;
  for (uint32_t n = 0; n < layer_.count; ++n, ++i, ++j) {
    while (i < b.size() && !BoundsOf(shown_, b[i]).Overlaps(layer_.box)) ++i;
    while (j < a.size() && !BoundsOf(next_, a[j]).Overlaps(layer_.box)) ++j;
    if (i == b.size() || j == a.size() || b[i].match != j) return false;
  }
  layer_.end = j;
  return true;
}

bool Renderer::BuildLayer(const DrawList& list, SDL_Surface* out, const PixelBox& box) {
  // A margin, so that a box that wanders or swells a little from frame to frame stays inside.
  constexpr int kMargin = 32;
  const PixelBox area = PixelBox{box.x0 - kMargin, box.y0 - kMargin, box.x1 + kMargin, box.y1 + kMargin}.Intersect(
      BoxOf(box_.ScreenRect()));
  auto& a = next_.entries();
  size_t k = 0;
  uint32_t count = 0;
  for (; k < a.size(); ++k) {
    if (!BoundsOf(next_, a[k]).Overlaps(area)) continue;
    if (a[k].match == FrameRecord::kUnmatched) break;
    ++count;
  }
  layer_.count = 0;
  if (count == 0) return false;
  const size_t need = static_cast<size_t>(box_.outW) * box_.outH;
  if (layer_.pixels.size() < need) layer_.pixels.resize(need);
  FillClear(list, area);
  PaintRange(list, area, 0, k);
  SDL_RenderFlush(renderer_);  // what was queued lies in the layer
  const int w = area.x1 - area.x0;
  for (int y = area.y0; y < area.y1; ++y)
    std::memcpy(&layer_.pixels[static_cast<size_t>(y - area.y0) * w],
                static_cast<const uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch + area.x0 * 4,
                static_cast<size_t>(w) * 4);
  layer_.box = area;
  layer_.count = count;
  layer_.end = k;
  ++layerBuilds_;
  PaintRange(list, area, k, a.size());
  return true;
}

void Renderer::RestoreBox(const DrawList& list, SDL_Surface* out, const PixelBox& box) {
  SDL_RenderFlush(renderer_);  // what was queued for other boxes lands before these rows
  const int w = layer_.box.x1 - layer_.box.x0;
  for (int y = box.y0; y < box.y1; ++y)
    std::memcpy(static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch + box.x0 * 4,
                &layer_.pixels[static_cast<size_t>(y - layer_.box.y0) * w + (box.x0 - layer_.box.x0)],
                static_cast<size_t>(box.x1 - box.x0) * 4);
  ++layerRestores_;
  PaintRange(list, box, layer_.end, next_.entries().size());
}

void Renderer::FillClear(const DrawList& list, const PixelBox& box) {
  SDL_Rect r = RectOf(box);
  SDL_RenderSetClipRect(renderer_, &r);
  clip_ = r;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b), 255);
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Renderer::PaintBox(const DrawList& list, const PixelBox& box) {
  FillClear(list, box);
  PaintRange(list, box, 0, next_.entries().size());
}

void Renderer::PaintRange(const DrawList& list, const PixelBox& box, size_t from, size_t to) {
  SDL_Rect r = RectOf(box);
  SDL_RenderSetClipRect(renderer_, &r);
  clip_ = r;
  PixelBox current = box;
  auto& entries = next_.entries();
  for (size_t i = from; i < to; ++i) {
    FrameRecord::Entry& e = entries[i];
    if (!BoundsOf(next_, e).Overlaps(box)) continue;
    const PixelBox c = e.clip.Intersect(box);
    if (!(c == current)) {
      current = c;
      r = RectOf(c);
      SDL_RenderSetClipRect(renderer_, &r);
      clip_ = r;
    }
    switch (e.kind) {
      case DrawKind::Quad: PaintQuad(list.quads()[e.source]); break;
      case DrawKind::Text: PaintText(list.texts()[e.source]); break;
      case DrawKind::Mesh: PaintMesh(list, list.meshes()[e.source]); break;
    }
  }
}

float Renderer::ShownTurn(float rotation, float w, float h) const {
  // A turn that moves no corner by a 64th of a pixel does not show (a sprite on a model turning
  // about its upright axis gets a few millionths of a degree): a large sprite so turned is
  // baked upright once and blitted instead of sampled again every frame. Small ones (particles,
  // a new tint every frame) are cheap to sample and would only churn the baked sprites.
  const float turn = std::remainder(rotation, 360.f);  // -180..180, 0 for a whole turn
  const float reach = (w + h) * 0.5f;
  return software_ && reach >= 64 && std::abs(turn) * (3.14159265f / 180.f) * reach < 1.f / 64 ? 0.f : rotation;
}

void Renderer::PaintQuad(const QuadCommand& in) {
  if (in.color.a <= 0 || in.fill <= 0 || in.size.x == 0 || in.size.y == 0) return;
  const Tex* tex = in.texture != kNoTexture ? TextureFor(in.texture) : nullptr;
  if (in.texture != kNoTexture && !tex) return;  // an unknown texture draws nothing, not a block
  const QuadCommand q = in.fill < 1 ? ResolveFill(in, tex ? tex->w : 1, tex ? tex->h : 1) : in;
  // Negative sizes mirror, like a negative scale.
  const bool flipX = q.flipX != (q.size.x < 0), flipY = q.flipY != (q.size.y < 0);
  const float w = std::abs(q.size.x) * box_.scale, h = std::abs(q.size.y) * box_.scale;
  const Vector2 c = box_.ToPixel(q.centre);
  const Uint8 cr = Byte(q.color.r), cg = Byte(q.color.g), cb = Byte(q.color.b), ca = Byte(q.color.a);

  if (!tex && q.rotation == 0) {  // a plain upright rectangle: a fill, on every renderer
    SDL_FRect r{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    SDL_SetRenderDrawColor(renderer_, cr, cg, cb, ca);
    // An opaque fill blended gives the same pixels as one copied, but the software renderer
    // blends it pixel by pixel; copied, it is a row fill.
    if (ca < 255 && BlendFill(r, cr, cg, cb, ca)) return;
    if (ca == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRectF(renderer_, &r);
    if (ca == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return;
  }
  if (!tex) tex = White();
  if (!tex) return;

  SDL_Rect src{0, 0, tex->w, tex->h};
  if (in.texture != kNoTexture && q.source.w > 0 && q.source.h > 0)
    src = {static_cast<int>(std::lround(q.source.x)), static_cast<int>(std::lround(q.source.y)),
           std::max(1, static_cast<int>(std::lround(q.source.w))),
           std::max(1, static_cast<int>(std::lround(q.source.h)))};
  const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);

  SDL_Texture* t = tex->texture;
  const SDL_Rect* srcp = &src;
  SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
  const uint32_t rgba = (uint32_t{cr} << 24) | (uint32_t{cg} << 16) | (uint32_t{cb} << 8) | ca;
  const float rotation = ShownTurn(q.rotation, w, h);
  if (software_ && tex->surface && (rotation != 0 || flip != 0)) {
    PaintTurnedQuad(*tex, src, c, w, h, rotation, flipX, flipY, rgba, clip_);
    return;
  }
  const int iw = std::max(1, static_cast<int>(std::lround(w))), ih = std::max(1, static_cast<int>(std::lround(h)));
  // Opaque pixels blended are the pixels copied: the software renderer copies them.
  bool opaque = software_ && tex->opaque && rgba == 0xffffffffu;
  if (software_ && tex->surface && (iw != src.w || ih != src.h || rgba != 0xffffffffu)) {
    // Baked in its colour at full opacity, its alpha applied as it is copied: a picture fading in
    // or out is baked once, not once for every step of its fade.
    if (Baked* baked = BakedFor(in.texture, *tex, src, iw, ih, rgba | 0xffu)) {
      // Whole pixels, so the blit is 1:1.
      const float bx = std::round(c.x - iw * 0.5f), by = std::round(c.y - ih * 0.5f);
      // The row loops copy it, blend it or fade it as SDL would.
      if (SDL_Surface* out = Direct()) {
        if (ca == 255)
          Blit(out, baked->pixels, {0, 0, iw, ih}, static_cast<int>(bx), static_cast<int>(by), baked->opaque);
        else
          BlitFaded(out, baked->pixels, {0, 0, iw, ih}, static_cast<int>(bx), static_cast<int>(by), ca);
        return;
      }
      if (!baked->texture) {
        baked->texture = SDL_CreateTextureFromSurface(renderer_, baked->pixels);
        if (baked->texture) bakedBytes_ += baked->bytes;
        if (baked->texture) baked->bytes *= 2;
      }
      if (baked->texture) {
        SDL_SetTextureAlphaMod(baked->texture, ca);
        t = baked->texture;
        srcp = nullptr;
        opaque = baked->opaque && ca == 255;
        dst = {bx, by, static_cast<float>(iw), static_cast<float>(ih)};
      }
    }
  }
  if (t == tex->texture) {
    SDL_SetTextureColorMod(t, cr, cg, cb);
    SDL_SetTextureAlphaMod(t, ca);
    // Unscaled, untinted, on whole pixels: the row loops draw it as SDL would.
    if (software_ && tex->surface && rgba == 0xffffffffu && rotation == 0 && flip == 0 && dst.w == src.w && dst.h == src.h && dst.x == std::floor(dst.x) &&
        dst.y == std::floor(dst.y) && std::abs(dst.x) < 1e6f && std::abs(dst.y) < 1e6f)
      if (SDL_Surface* out = Direct()) {
        Blit(out, tex->surface, src, static_cast<int>(dst.x), static_cast<int>(dst.y), tex->opaque);
        return;
      }
  }
  if (software_) SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (rotation == 0 && flip == 0)
    SDL_RenderCopyF(renderer_, t, srcp, &dst);
  else
    SDL_RenderCopyExF(renderer_, t, srcp, &dst, rotation, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// A translucent fill straight into the software renderer's surface. SDL blends one pixel at a
// time with a division per channel; with one colour and one alpha each channel's result is a
// function of its old value alone, so it is looked up, with SDL's own rounding.
bool Renderer::BlendFill(const SDL_FRect& f, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  // False means that nothing was drawn and PaintQuad must fill through SDL. True means the fill is
  // done, even when the clip left nothing of it.
  if (!software_) return false;
  SDL_Surface* s = target_;
  if (!s)
    if (SDL_Window* win = SDL_RenderGetWindow(renderer_)) s = SDL_GetWindowSurface(win);
  // Coordinates are output pixels, so the surface must have exactly the size box_ was computed
  // for, or rows and columns wouldn't match.
  if (!s || s->w != box_.outW || s->h != box_.outH || SDL_MUSTLOCK(s)) return false;
  const Uint32 format = s->format->format;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  // Whole pixels as SDL's own fill takes them, inside the clip.
  const SDL_Rect want{static_cast<int>(f.x), static_cast<int>(f.y), std::max(1, static_cast<int>(f.w)),
                      std::max(1, static_cast<int>(f.h))};
  SDL_Rect area;
  if (!SDL_IntersectRect(&want, &clip_, &area)) return true;
  SDL_RenderFlush(renderer_);  // what was queued lies under the fill
  const unsigned keep = 255u - a;
  // With alpha 128 and red 200, add is 25600 / 255 = 100 and keep is 127; an old red of 50 gives
  // 50 * 127 / 255 + 100 = 124. No sum can pass 255, as the two parts are at most keep and a.
  const unsigned add[4] = {b * a / 255u, g * a / 255u, r * a / 255u, a};  // in memory order of the channels
  for (unsigned c = 0; c < 4; ++c)
    for (unsigned v = 0; v < 256; ++v) blendLut_[c][v] = static_cast<uint8_t>(v * keep / 255u + add[c]);
  const bool alpha = format == SDL_PIXELFORMAT_ARGB8888;
  for (int y = area.y; y < area.y + area.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
    for (int x = area.x; x < area.x + area.w; ++x) {
      const uint32_t p = row[x];
      row[x] = (alpha ? uint32_t{blendLut_[3][p >> 24]} << 24 : 0u) | (uint32_t{blendLut_[2][(p >> 16) & 255]} << 16) |
               (uint32_t{blendLut_[1][(p >> 8) & 255]} << 8) | blendLut_[0][p & 255];
    }
  }
  return true;
}

bool Renderer::PlaceText(const TextCommand& t, PlacedText& out) {
  if (t.text.empty() || t.color.a <= 0 || t.fontSize <= 0) return false;
  int px = std::max(1, static_cast<int>(std::lround(t.fontSize * box_.scale)));
  const int wrap = t.wrap ? std::max(1, static_cast<int>(std::lround(t.rect.w * box_.scale))) : 0;
  const int outline = t.outline > 0 ? std::max(1, static_cast<int>(std::lround(t.outline * box_.scale))) : 0;
  // One line: alignment is placement, not layout.
  const bool block = wrap > 0 || t.text.find('\n') != std::string_view::npos;
  TextPainter::Block b{t.text, px, wrap, block ? static_cast<int>(t.hAlign) : 0, 0, Rgba(t.color) >> 8};
  b.ladder = t.passing;

  Vector2 tl = box_.ToPixel({t.rect.x, t.rect.y});
  float rw = t.rect.w * box_.scale, rh = t.rect.h * box_.scale;
  TextPainter::Size label = text_.Measure(b);
  if (label.h <= 0) return false;
  if (t.minFontSize > 0 && t.minFontSize < t.fontSize) {
    // Best fit: one line grows in step with the font size, a wrapped block's height about with
    // its square; scale down by the overshoot and check again. A few tries at most, each only a
    // layout from cached glyphs.
    const int minPx = std::max(1, static_cast<int>(std::lround(t.minFontSize * box_.scale)));
    for (int tries = 0; tries < 6 && b.px > minPx; ++tries) {
      float over = wrap ? rh / std::max(1, label.h) : std::min(rw / std::max(1, label.w), rh / std::max(1, label.h));
      if (wrap) over = std::sqrt(over);
      if (over >= 1) break;
      TextPainter::Block smaller = b;
      smaller.px = std::clamp(static_cast<int>(std::floor(static_cast<float>(b.px) * over)), minPx, b.px - 1);
      TextPainter::Size size = text_.Measure(smaller);
      if (size.h <= 0) break;
      b = smaller;
      label = size;
    }
  }
  float x = t.hAlign == HAlign::Left ? tl.x : t.hAlign == HAlign::Centre ? tl.x + (rw - label.w) * 0.5f : tl.x + rw - label.w;
  float y = t.vAlign == VAlign::Top ? tl.y : t.vAlign == VAlign::Middle ? tl.y + (rh - label.h) * 0.5f : tl.y + rh - label.h;
  out.block = b;
  out.x = std::round(x);  // whole pixels keep glyphs sharp
  out.y = std::round(y);
  out.w = label.w;
  out.h = label.h;
  out.outline = outline;
  return true;
}

void Renderer::PaintText(const TextCommand& t) {
  PlacedText p;
  if (!PlaceText(t, p)) return;
  const TextPainter::Block& b = p.block;
  const float x = p.x, y = p.y;
  const int outline = p.outline;
  const Uint8 alpha = Byte(t.color.a);
  // Text on the software renderer: its glyphs (in their colour already) blended by the row loops
  // straight into the output, as SDL's blit of the atlas (faded, for translucent text) would.
  struct Glyphs final : TextPainter::GlyphSink {
    Renderer* self;
    SDL_Surface* out;
    Uint8 alpha;
    Glyphs(Renderer* r, SDL_Surface* o, Uint8 a) : self(r), out(o), alpha(a) {}
    void Glyph(const SDL_Surface* atlas, int cellX, int cellY, int w, int h, int gx, int gy) override {
      self->BlitFaded(out, atlas, {cellX, cellY, w, h}, gx, gy, alpha);
    }
  };
  // x, y are whole pixels (PlaceText).
  const bool near = std::abs(x) < 1e6f && std::abs(y) < 1e6f;
  auto draw = [&](const TextPainter::Block& block, float bx, float by, Uint8 a) {
    if (a == 0) return;
    if (near)
      if (SDL_Surface* out = Direct()) {
        Glyphs sink(this, out, a);
        if (text_.Draw(block, static_cast<int>(bx), static_cast<int>(by), sink)) return;
      }
    text_.Draw(block, bx, by, a);
  };
  if (outline > 0 && t.outlineColor.a > 0) {
    TextPainter::Block ob = b;
    ob.outline = outline;
    ob.rgb = Rgba(t.outlineColor) >> 8;
    draw(ob, x - outline, y - outline, static_cast<Uint8>(alpha * std::clamp(t.outlineColor.a, 0.f, 1.f)));
  }
  draw(b, x, y, alpha);
}

// Converts the vertices to output pixels in meshScratch_, checks the indices and hands the
// triangles to SDL or to PaintTranslucentMesh. A mesh with a range or an index out of bounds is
// dropped whole.
void Renderer::PaintMesh(const DrawList& list, const MeshCommand& m) {
  const auto& verts = list.vertices();
  const auto& idx = list.indices();
  if (m.vertexCount == 0 || m.firstVertex + m.vertexCount > verts.size() ||
      m.firstIndex + m.indexCount > idx.size())
    return;
  SDL_Texture* t = nullptr;
  if (m.texture != kNoTexture) {
    const Tex* tex = TextureFor(m.texture);
    if (!tex) return;
    t = tex->texture;
    // PaintQuad may have left its tint on this texture, so it is set back to white; a mesh has its
    // colours in the vertices.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
  }
  meshScratch_.resize(m.vertexCount);
  bool opaque = true;
  for (uint32_t i = 0; i < m.vertexCount; ++i) {
    const MeshVertex& v = verts[m.firstVertex + i];
    Vector2 p = box_.ToPixel(v.position);
    meshScratch_[i] = {{p.x, p.y}, {Byte(v.color.r), Byte(v.color.g), Byte(v.color.b), Byte(v.color.a)},
                       {v.uv.x, v.uv.y}};
    // One vertex below 255 is enough to need blending, since colours are interpolated across the
    // triangle.
    opaque = opaque && meshScratch_[i].color.a == 255;
  }
  // Indices count from the mesh's own first vertex, not from the start of the list.
  for (uint32_t i = 0; i < m.indexCount; ++i)
    if (idx[m.firstIndex + i] >= m.vertexCount) return;  // a bad index would read past the mesh
  // uint32_t and int may alias; every index was checked to be below vertexCount.
  const int* indices = m.indexCount ? reinterpret_cast<const int*>(idx.data() + m.firstIndex) : nullptr;
  // Opaque colour needs no blending. On the software renderer that matters: it blends each
  // triangle through a temporary surface of its own, made and freed per triangle.
  const bool plain = opaque && !t;
  if (software_ && !t && !opaque) {
    PaintTranslucentMesh(indices, m.indexCount);
    return;
  }
  // Without a texture SDL_RenderGeometry follows the draw blend mode, so that is what gets
  // switched and then restored.
  if (plain) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderGeometry(renderer_, t, meshScratch_.data(), static_cast<int>(m.vertexCount), indices,
                     static_cast<int>(m.indexCount));
  if (plain) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Translucent colour on the software renderer. SDL would blend each triangle through a surface
// made and freed for it; here the triangles are composited in order into one picture of the
// mesh's bounds (premultiplied, so the picture blended over the frame equals the triangles
// blended one by one), which is then drawn with one blended copy.
void Renderer::PaintTranslucentMesh(const int* indices, uint32_t indexCount) {
  // Works on the vertices PaintMesh has just put in meshScratch_, already in output pixels.
  const auto n = static_cast<uint32_t>(meshScratch_.size());
  if (n == 0) return;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const SDL_Vertex& v : meshScratch_) {
    minX = std::min(minX, v.position.x);
    minY = std::min(minY, v.position.y);
    maxX = std::max(maxX, v.position.x);
    maxY = std::max(maxY, v.position.y);
  }
  // Rounds outwards and cuts to the output: x from 10.2 to 20.7 gives columns 10 to 20, a width of
  // 11. A mesh wholly outside ends with a width or height of zero or less.
  const int x0 = std::max(0, static_cast<int>(std::floor(minX))), y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int x1 = std::min(box_.outW, static_cast<int>(std::ceil(maxX))),
            y1 = std::min(box_.outH, static_cast<int>(std::ceil(maxY)));
  const int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return;
  SDL_Texture* scratch = Scratch(w, h);
  if (!scratch) return;
  // Four floats a pixel: red, green and blue from 0 to 255 already multiplied by alpha, then alpha
  // from 0 to 1. Starting from zero means fully transparent.
  meshPixels_.assign(static_cast<size_t>(w) * h * 4, 0.f);
  auto triangle = [&](const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    // Twice the signed area, whose sign depends on the winding. Dividing by it makes the weights
    // positive inside for either winding; zero means a triangle without area, which would divide
    // by zero.
    const float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                       (b.position.y - a.position.y) * (c.position.x - a.position.x);
    if (area == 0) return;
    const float inv = 1.f / area;
    const int tx0 = std::max(x0, static_cast<int>(std::floor(std::min({a.position.x, b.position.x, c.position.x})))),
              ty0 = std::max(y0, static_cast<int>(std::floor(std::min({a.position.y, b.position.y, c.position.y})))),
              tx1 = std::min(x1, static_cast<int>(std::ceil(std::max({a.position.x, b.position.x, c.position.x})))),
              ty1 = std::min(y1, static_cast<int>(std::ceil(std::max({a.position.y, b.position.y, c.position.y}))));
    for (int y = ty0; y < ty1; ++y) {
      const float py = static_cast<float>(y) + 0.5f;
      for (int x = tx0; x < tx1; ++x) {
        const float px = static_cast<float>(x) + 0.5f;
        // Barycentric weights of the pixel's centre; all of one sign inside.
        const float wa = ((b.position.x - px) * (c.position.y - py) - (b.position.y - py) * (c.position.x - px)) * inv;
        const float wb = ((c.position.x - px) * (a.position.y - py) - (c.position.y - py) * (a.position.x - px)) * inv;
        const float wc = 1.f - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        const float al = (wa * a.color.a + wb * b.color.a + wc * c.color.a) * (1.f / 255.f);
        if (al <= 0) continue;
        float* p = &meshPixels_[(static_cast<size_t>(y - y0) * w + (x - x0)) * 4];
        // The new triangle lies over what is there. Red 255 at alpha 0.5 is stored as 127.5; a
        // blue of alpha 0.5 on top leaves red at 63.75 and brings alpha to 0.5 + 0.25 = 0.75.
        const float keep = 1.f - al;
        p[0] = (wa * a.color.r + wb * b.color.r + wc * c.color.r) * al + p[0] * keep;
        p[1] = (wa * a.color.g + wb * b.color.g + wc * c.color.g) * al + p[1] * keep;
        p[2] = (wa * a.color.b + wb * b.color.b + wc * c.color.b) * al + p[2] * keep;
        p[3] = al + p[3] * keep;
      }
    }
  };
  // Indices left over after the last full triple are ignored.
  for (uint32_t i = 0; i + 2 < indexCount; i += 3)
    triangle(meshScratch_[indices[i]], meshScratch_[indices[i + 1]], meshScratch_[indices[i + 2]]);
  // Without indices the vertices themselves are taken three at a time.
  if (indexCount == 0)
    for (uint32_t i = 0; i + 2 < n; i += 3) triangle(meshScratch_[i], meshScratch_[i + 1], meshScratch_[i + 2]);

  void* out = nullptr;
  int pitch = 0;
  SDL_Rect area{0, 0, w, h};
  if (SDL_LockTexture(scratch, &area, &out, &pitch) != 0) return;  // draws queued with it are done first
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out) + static_cast<size_t>(y) * pitch);
    const float* p = &meshPixels_[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x, p += 4) {
      const float a = p[3];
      // Empty pixels must be written as well: a locked texture needn't hold its old contents, and
      // the scratch is shared between draws. This also avoids dividing by zero below.
      if (a <= 0) {
        row[x] = 0;
        continue;
      }
      // SDL's blend mode multiplies by alpha itself, so the colour is divided by it first: 63.75
      // at alpha 0.75 becomes 85.
      auto ch = [&](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v / a), 0L, 255L)); };
      row[x] = (static_cast<uint32_t>(std::lround(std::min(a, 1.f) * 255.f)) << 24) | (ch(p[0]) << 16) |
               (ch(p[1]) << 8) | ch(p[2]);
    }
  }
  SDL_UnlockTexture(scratch);
  SDL_FRect dst{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h)};
  SDL_RenderCopyF(renderer_, scratch, &area, &dst);
}

// One streaming texture shared by the software paths. It only grows, each side on its own: 300 x
// 100 followed by 100 x 400 gives 300 x 400. Callers must pass sizes above zero, write all of the
// part they asked for and draw only that part.
SDL_Texture* Renderer::Scratch(int w, int h) {
  if (w > scratchW_ || h > scratchH_) {
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratchW_ = std::max(w, scratchW_);
    scratchH_ = std::max(h, scratchH_);
    scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, scratchW_, scratchH_);
    if (!scratch_) {
      Log::Error(std::string("renderer: no scratch texture: ") + SDL_GetError());
      // With the sizes at zero the next call tries to create it again.
      scratchW_ = scratchH_ = 0;
      return nullptr;
    }
    SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
  }
  return scratch_;
}

// A turned or mirrored sprite on the software renderer. SDL turns one through several surfaces
// made and freed per draw; here it is sampled straight from the texture's pixels (bilinear,
// edges smoothed over a pixel, tinted) and blended where it lands, each pixel once.
void Renderer::PaintTurnedQuad(const Tex& tex, const SDL_Rect& src, Vector2 c, float w, float h, float degrees,
                               bool flipX, bool flipY, uint32_t rgba, const SDL_Rect& clip) {
  const double rad = degrees * 3.14159265358979323846 / 180.0;
  const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
  const float hw = w * 0.5f, hh = h * 0.5f;
  // Screen y points down, so a positive angle turns clockwise.
  const float ex = std::abs(hw * cs) + std::abs(hh * sn), ey = std::abs(hw * sn) + std::abs(hh * cs);
  const int x0 = std::max(0, static_cast<int>(std::floor(c.x - ex - 1))),
            y0 = std::max(0, static_cast<int>(std::floor(c.y - ey - 1)));
  const int x1 = std::min(box_.outW, static_cast<int>(std::ceil(c.x + ex + 1))),
            y1 = std::min(box_.outH, static_cast<int>(std::ceil(c.y + ey + 1)));
  const int bw = x1 - x0, bh = y1 - y0;
  if (bw <= 0 || bh <= 0 || w <= 0 || h <= 0) return;
  // Straight into the output, blended pixel by pixel inside the clip; else into the scratch
  // picture, drawn with one blended copy.
  SDL_Surface* direct = Direct();
  SDL_Texture* scratch = nullptr;
  uint8_t* out = nullptr;
  int pitch = 0;
  int rowFrom = 0, rowTo = bh, colFrom = 0, colTo = bw;
  const SDL_Rect area{0, 0, bw, bh};
  if (direct) {
    rowFrom = std::max(0, clip.y - y0);
    rowTo = std::min(bh, clip.y + clip.h - y0);
    colFrom = std::max(0, clip.x - x0);
    colTo = std::min(bw, clip.x + clip.w - x0);
    if (rowFrom >= rowTo || colFrom >= colTo) return;
    pitch = direct->pitch;
    out = static_cast<uint8_t*>(direct->pixels) + static_cast<size_t>(y0) * pitch + static_cast<size_t>(x0) * 4;
  } else {
    scratch = Scratch(bw, bh);
    if (!scratch) return;
    void* locked = nullptr;
    if (SDL_LockTexture(scratch, &area, &locked, &pitch) != 0) return;  // draws queued with it are done first
    out = static_cast<uint8_t*>(locked);
  }
  const float du = static_cast<float>(src.w) / w, dv = static_cast<float>(src.h) / h;
  const float fx = flipX ? -1.f : 1.f, fy = flipY ? -1.f : 1.f;
  px::TurnedSource ts;
  ts.pixels = static_cast<const uint8_t*>(tex.surface->pixels);
  ts.pitch = tex.surface->pitch;
  ts.x0 = src.x;
  ts.y0 = src.y;
  ts.x1 = src.x + src.w;
  ts.y1 = src.y + src.h;
  ts.hw = hw;
  ts.hh = hh;
  ts.cs = cs;
  ts.sn = sn;
  ts.duf = static_cast<int32_t>(fx * cs * du * 65536.f);
  ts.dvf = static_cast<int32_t>(-fy * sn * dv * 65536.f);
  ts.tint = rgba;
  auto paint = direct ? (scalarLanes_ ? &px::TurnedRow<px::ScalarLanes, true> : &px::TurnedRow<px::FastLanes, true>)
                      : (scalarLanes_ ? &px::TurnedRow<px::ScalarLanes, false> : &px::TurnedRow<px::FastLanes, false>);
  for (int y = rowFrom; y < rowTo; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * pitch);
    if (!direct) std::memset(row, 0, static_cast<size_t>(bw) * 4);
    const float py = static_cast<float>(y0 + y) + 0.5f - c.y;
    // The quad's own frame at this row's first pixel, and its step per pixel to the right.
    const float px0 = static_cast<float>(x0) + 0.5f - c.x;
    float lx = px0 * cs + py * sn, ly = -px0 * sn + py * cs;
    // Where along the row the pixel centres come within half a pixel of the quad: each of the
    // two slabs |lx| < hw + 0.5 and |ly| < hh + 0.5 is an interval of x.
    float from = 0, to = static_cast<float>(bw);
    auto slab = [&](float start, float step, float half) {
      if (std::abs(step) < 1e-6f) {
        if (std::abs(start) >= half) to = -1;
        return;
      }
      float a = (-half - start) / step, b = (half - start) / step;
      if (a > b) std::swap(a, b);
      from = std::max(from, a);
      to = std::min(to, b);
    };
    slab(lx, cs, hw + 0.5f);
    slab(ly, -sn, hh + 0.5f);
    // A row the quad does not reach: its interval is empty, and its ends may lie anywhere (far
    // past the row for a thin quad nearly along it), so nothing below may be worked out from them.
    if (!(from < to)) continue;
    const int xa = std::max(0, static_cast<int>(std::floor(from)));
    const int xb = std::min(bw, static_cast<int>(std::ceil(to)) + 1);
    lx += cs * static_cast<float>(xa);
    ly -= sn * static_cast<float>(xa);
    // Texture coordinates in 16.16 fixed point, stepped per pixel.
    const float u0 = static_cast<float>(src.x) + (fx * lx + hw) * du - 0.5f;
    const float v0 = static_cast<float>(src.y) + (fy * ly + hh) * dv - 0.5f;
    px::TurnedRowStart st{lx, ly, static_cast<int32_t>(u0 * 65536.f), static_cast<int32_t>(v0 * 65536.f)};
    const int first = std::max(xa, colFrom), last = std::min(xb, colTo);
    if (first >= last) continue;
    px::SkipTurned(ts, st, first - xa);
    paint(ts, st, row + first, last - first);
  }
  if (direct) return;
  SDL_UnlockTexture(scratch);
  SDL_FRect dst{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(bw), static_cast<float>(bh)};
  SDL_RenderCopyF(renderer_, scratch, &area, &dst);
}

void Renderer::PaintVeil(std::string_view text) {
  kept_ = false;  // the output no longer shows the frame
  SDL_Rect screen = box_.ScreenRect();
  SDL_RenderSetClipRect(renderer_, &screen);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 150);
  SDL_RenderFillRect(renderer_, &screen);
  TextCommand t;
  t.text = text;
  t.fontSize = 96;
  t.rect = {0, 0, static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight)};
  PaintText(t);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

// Copies the whole output, bars included, as RGBA. The caller frees the surface. It must run
// before the frame is presented, since the back buffer's contents aren't guaranteed after that.
SDL_Surface* Renderer::ReadPixels() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, box_.outW, box_.outH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Log::Error(std::string("screenshot: no surface: ") + SDL_GetError());
    return nullptr;
  }
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    Log::Error(std::string("screenshot: cannot read pixels: ") + SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool Renderer::SavePng(const std::string& path) {
  SDL_Surface* s = ReadPixels();
  if (!s) return false;
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) Log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

OffscreenTarget::OffscreenTarget(Fonts& fonts, int w, int h) {
  // ARGB8888 is one of the two formats BlendFill accepts, so translucent fills take the direct
  // path here too.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    Log::Error(std::string("offscreen: no surface: ") + SDL_GetError());
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    Log::Error(std::string("offscreen: no software renderer: ") + SDL_GetError());
    return;
  }
  renderer_ = new Renderer(sdl_, fonts);
  // This renderer draws to a surface and has no window, so BlendFill must be told where the pixels
  // are.
  renderer_->target_ = surface_;
}

OffscreenTarget::~OffscreenTarget() {
  // The order matters: Renderer destroys its textures while sdl_ still lives, and sdl_ draws into
  // surface_, which goes last.
  delete renderer_;
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace ff::host
