#include "host/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/log.h"

namespace ff::host {

std::string FindFontFile(std::string_view family) {
  std::string result;
  FcConfig* cfg = FcInitLoadConfigAndFonts();
  if (!cfg) return result;
  std::string name(family);
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pat) {
    FcConfigSubstitute(cfg, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(cfg, pat, &res)) {
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        result = reinterpret_cast<const char*>(file);
      if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam &&
          name != reinterpret_cast<const char*>(fam))
        Log::Info("font: no \"" + name + "\", using \"" + reinterpret_cast<const char*>(fam) + "\"");
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  FcConfigDestroy(cfg);
  return result;
}

// ---------------------------------------------------------------------------------------------

namespace {
// Sizes kept open. World texts seen in perspective pass through many sizes; reopening a face
// per frame would allocate every frame.
constexpr size_t kMaxSizes = 96;
bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    Log::Error(std::string("TTF_Init failed: ") + TTF_GetError());
    return false;
  }
  return true;
}
}  // namespace

Fonts::~Fonts() {
  for (auto& s : sizes_) TTF_CloseFont(s.font);
  sizes_.clear();
}

bool Fonts::Open(const std::string& file) {
  if (!EnsureTtf()) return false;
  std::string f = file.empty() ? FindFontFile("DejaVu Sans") : file;
  if (f.empty()) {
    Log::Error("font: fontconfig found no font for \"DejaVu Sans\"; texts will not be drawn");
    return false;
  }
  TTF_Font* probe = TTF_OpenFont(f.c_str(), 16);
  if (!probe) {
    Log::Error("font: cannot open " + f + ": " + TTF_GetError() + "; texts will not be drawn");
    return false;
  }
  TTF_CloseFont(probe);
  file_ = std::move(f);
  return true;
}

TTF_Font* Fonts::At(int px) {
  if (file_.empty()) return nullptr;
  px = std::clamp(px, 1, 512);
  ++tick_;
  for (auto& s : sizes_)
    if (s.px == px) {
      s.used = tick_;
      return s.font;
    }
  TTF_Font* f = TTF_OpenFont(file_.c_str(), px);
  if (!f) {
    Log::Error("font: cannot open " + file_ + " at " + std::to_string(px) + " px: " + TTF_GetError());
    return nullptr;
  }
  if (sizes_.size() >= kMaxSizes) {
    auto old = std::min_element(sizes_.begin(), sizes_.end(),
                                [](const Sized& a, const Sized& b) { return a.used < b.used; });
    TTF_CloseFont(old->font);
    sizes_.erase(old);
  }
  sizes_.push_back({px, f, tick_});
  return f;
}

bool Fonts::Measure(std::string_view text, int px, int& w, int& h) {
  w = h = 0;
  TTF_Font* f = At(px);
  if (!f) return false;
  scratch_.assign(text);
  if (scratch_.empty()) {
    h = TTF_FontHeight(f);
    return true;
  }
  return TTF_SizeUTF8(f, scratch_.c_str(), &w, &h) == 0;
}

// ---------------------------------------------------------------------------------------------

TextCache::TextCache(SDL_Renderer* renderer, Fonts& fonts, size_t capacity)
    : renderer_(renderer), fonts_(fonts), table_(capacity) {
  scratch_.reserve(256);
  // Labels that change (a counter) then reuse a slot's buffer instead of allocating.
  table_.ForEachSlot([](Entry& e) { e.text.reserve(48); });
}

TextCache::~TextCache() { Clear(); }

void TextCache::Free(Entry& e) {
  if (e.label.texture) SDL_DestroyTexture(e.label.texture);
  e.label = {};
}

void TextCache::Clear() { table_.Clear(Free); }

uint64_t TextCache::Hash(const Key& k) {
  uint64_t h = std::hash<std::string_view>{}(k.text);
  HashMix(h, static_cast<uint32_t>(k.px));
  HashMix(h, k.rgba);
  HashMix(h, static_cast<uint32_t>(k.wrap));
  HashMix(h, static_cast<uint32_t>(k.align) | (static_cast<uint64_t>(static_cast<uint32_t>(k.outline)) << 8));
  return h;
}

TextCache::Label TextCache::Get(const Key& in) {
  Key k = in;
  k.wrap = std::max(k.wrap, 0);
  k.outline = std::max(k.outline, 0);
  k.rgba &= 0xFFFFFF00u;  // alpha is applied when drawing, so fades share one label
  const bool block = k.wrap > 0 || k.text.find('\n') != std::string_view::npos;
  if (!block) k.align = 0;  // one line: alignment is placement, not rendering
  const uint64_t h = Hash(k);
  if (Entry* e = table_.Find(h, [&](const Entry& e) {
        return e.px == k.px && e.rgba == k.rgba && e.wrap == k.wrap && e.align == k.align &&
               e.outline == k.outline && e.text == k.text;
      })) {
    ++hits_;
    return e->label;
  }
  ++misses_;

  Label label;
  TTF_Font* font = fonts_.At(k.px);
  if (font && !k.text.empty()) {
    scratch_.assign(k.text);
    SDL_Color c{static_cast<Uint8>(k.rgba >> 24), static_cast<Uint8>(k.rgba >> 16),
                static_cast<Uint8>(k.rgba >> 8), 255};
    if (k.outline > 0) TTF_SetFontOutline(font, k.outline);
    SDL_Surface* s = nullptr;
    if (block) {
      TTF_SetFontWrappedAlign(font, k.align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                    : k.align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
      s = TTF_RenderUTF8_Blended_Wrapped(font, scratch_.c_str(), c, static_cast<Uint32>(k.wrap));
    } else {
      s = TTF_RenderUTF8_Blended(font, scratch_.c_str(), c);
    }
    if (k.outline > 0) TTF_SetFontOutline(font, 0);
    if (s) {
      label.texture = SDL_CreateTextureFromSurface(renderer_, s);
      label.w = s->w;
      label.h = s->h;
      SDL_FreeSurface(s);
      if (label.texture)
        SDL_SetTextureBlendMode(label.texture, SDL_BLENDMODE_BLEND);
      else
        label = {};
    }
  }
  Entry& e = table_.Insert(h, Free);
  e.text.assign(k.text);
  e.px = k.px;
  e.wrap = k.wrap;
  e.align = k.align;
  e.outline = k.outline;
  e.rgba = k.rgba;
  e.label = label;
  return label;
}

}  // namespace ff::host

// ---------------------------------------------------------------------------------------------

namespace ff::host {
namespace {

constexpr const char* kNumberGlyphs = "0123456789.,+-KMB";  // see GameManager::NumFormat
constexpr size_t kMaxGlyphs = 1024;  // per atlas; its hash table has twice the slots
constexpr int kMaxAtlasSide = 2048;

// The next code point of UTF-8 text at i (advanced past it); U+FFFD for a broken sequence.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// The ladder's steps from kLadderLinear on, each about 2^(1/6) above the one before: a glyph is
// shrunk by at most about 11 %, and the sizes up to 512 px take some thirty steps.
struct Ladder {
  static constexpr int kMax = 48;
  int steps[kMax] = {};
  int n = 0;
  constexpr Ladder() {
    int v = TextPainter::kLadderLinear;
    while (n < kMax) {
      steps[n++] = v;
      if (v > 512) break;
      v = std::max(v + 1, static_cast<int>(v * 1.1225 + 0.999));
    }
  }
};
constexpr Ladder kLadder;
static_assert(kLadder.steps[kLadder.n - 1] > 512, "the ladder reaches past the largest size");

}  // namespace

int TextPainter::LadderStep(int px) {
  px = std::clamp(px, 1, 512);
  if (px < kLadderLinear) return px + 1;
  const int* end = kLadder.steps + kLadder.n;
  return *std::upper_bound(kLadder.steps, end, px);
}

struct TextPainter::Atlas {
  int px = 0, outline = 0;
  bool ladder = false;  // its glyphs are only ever drawn scaled
  uint32_t rgb = 0xFFFFFF;
  int lineH = 0, skip = 0;  // a cell's height (the font's, plus the outline on both sides); line step
  int w = 0, h = 0;
  SDL_Texture* texture = nullptr;
  SDL_Texture* faded = nullptr;   // software: the same glyphs, only ever drawn translucent
  SDL_Surface* pixels = nullptr;  // the texture's contents, to carry over when it grows
  int penX = 0, penY = 0;         // where the next cell goes
  std::vector<Glyph> glyphs;
  int16_t ascii[128];
  std::vector<int8_t> kern;  // kerning of ASCII pairs, 128 x 128, kUnknown until asked
  std::vector<int16_t> table;  // the other code points: open addressing, index + 1, 0 empty
  uint64_t used = 0;
  size_t bytes = 0;

  static constexpr int8_t kUnknown = -128;
  void Empty() {
    glyphs.clear();
    std::fill(std::begin(ascii), std::end(ascii), int16_t{-1});
    std::fill(table.begin(), table.end(), int16_t{0});
    penX = penY = 0;
  }
  int Find(uint32_t cp) const {
    if (cp < 128) return ascii[cp];
    const size_t mask = table.size() - 1;
    for (size_t i = (cp * 2654435761u) & mask;; i = (i + 1) & mask) {
      if (table[i] == 0) return -1;
      if (glyphs[table[i] - 1].cp == cp) return table[i] - 1;
    }
  }
  void Index(uint32_t cp, int index) {
    if (cp < 128) {
      ascii[cp] = static_cast<int16_t>(index);
      return;
    }
    const size_t mask = table.size() - 1;
    size_t i = (cp * 2654435761u) & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = static_cast<int16_t>(index + 1);
  }
};

TextPainter::TextPainter(SDL_Renderer* renderer, Fonts& fonts, size_t budgetBytes)
    : renderer_(renderer), fonts_(fonts), budget_(budgetBytes) {
  SDL_RendererInfo info;
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  atlases_.reserve(32);
  lines_.reserve(32);
}

TextPainter::~TextPainter() { Clear(); }

void TextPainter::Clear() {
  for (Atlas* a : atlases_) Free(a);
  atlases_.clear();
  bytes_ = 0;
}

size_t TextPainter::atlases() const { return atlases_.size(); }

void TextPainter::Free(Atlas* a) {
  // Destroying a texture first draws what is queued with it.
  if (a->texture) SDL_DestroyTexture(a->texture);
  if (a->faded) SDL_DestroyTexture(a->faded);
  if (a->pixels) SDL_FreeSurface(a->pixels);
  delete a;
}

void TextPainter::MakeRoom(size_t bytes, const Atlas* keep) {
  // The least recently used atlases go first.
  while (bytes_ + bytes > budget_ && atlases_.size() > (keep ? 1u : 0u)) {
    auto oldest = std::min_element(atlases_.begin(), atlases_.end(), [keep](const Atlas* x, const Atlas* y) {
      return x != keep && (y == keep || x->used < y->used);
    });
    bytes_ -= (*oldest)->bytes;
    Free(*oldest);
    atlases_.erase(oldest);
  }
}

bool TextPainter::CreateTexture(Atlas& a) {
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, a.w, a.h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, a.w, a.h);
  if (!pixels || !t) {
    Log::Error("text: no " + std::to_string(a.w) + "x" + std::to_string(a.h) + " atlas for " + std::to_string(a.px) +
               " px: " + SDL_GetError());
    if (pixels) SDL_FreeSurface(pixels);
    if (t) SDL_DestroyTexture(t);
    return false;
  }
  SDL_FillRect(pixels, nullptr, 0);
  if (a.pixels) {
    // The cells so far keep their places in the larger atlas.
    SDL_SetSurfaceBlendMode(a.pixels, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(a.pixels, nullptr, pixels, nullptr);
    SDL_FreeSurface(a.pixels);
  }
  if (a.texture) SDL_DestroyTexture(a.texture);
  a.pixels = pixels;
  a.texture = t;
  SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Drawn 1:1 on whole pixels, or, from the ladder, shrunk: smoothly where a GPU does it; the
  // software blitter's smooth form blends through temporary surfaces (allocated every draw).
  SDL_SetTextureScaleMode(t, a.ladder && !software_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (a.faded) {
    SDL_DestroyTexture(a.faded);
    a.faded = nullptr;
    Faded(a);
  }
  return true;
}

SDL_Texture* TextPainter::Faded(Atlas& a) {
  if (!a.faded) {
    MakeRoom(static_cast<size_t>(a.w) * a.h * 4, &a);
    a.faded = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, a.w, a.h);
    if (!a.faded) return a.texture;
    SDL_UpdateTexture(a.faded, nullptr, a.pixels->pixels, a.pixels->pitch);
    SDL_SetTextureBlendMode(a.faded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(a.faded, SDL_ScaleModeNearest);  // only on the software renderer
    a.bytes += static_cast<size_t>(a.w) * a.h * 4;
    bytes_ += static_cast<size_t>(a.w) * a.h * 4;
  }
  return a.faded;
}

bool TextPainter::Grow(Atlas& a) {
  // Rows are added, half as many again as it has, up to the largest side; then it widens. Only
  // whole rows: a power-of-two height would leave most of a large size's atlas blank.
  const int rowsMax = kMaxAtlasSide / a.lineH, rows = a.h / a.lineH;
  const size_t before = a.bytes;
  if (rows < rowsMax) a.h = std::min(rowsMax, rows + std::max(1, rows / 2)) * a.lineH;
  else if (a.w < kMaxAtlasSide) a.w = std::min(kMaxAtlasSide, a.w * 2);
  else return false;
  const size_t grown = static_cast<size_t>(a.w) * a.h * (a.faded ? 12 : 8);
  if (grown > before) MakeRoom(grown - before, &a);
  a.bytes = grown;
  bytes_ += a.bytes - before;
  return CreateTexture(a);
}

int TextPainter::Kern(Atlas& a, uint32_t prev, uint32_t cp) {
  if (prev < 128 && cp < 128) {
    int8_t& k = a.kern[prev * 128 + cp];
    if (k == Atlas::kUnknown) {
      TTF_Font* font = fonts_.At(a.px);
      k = static_cast<int8_t>(std::clamp(font ? TTF_GetFontKerningSizeGlyphs32(font, prev, cp) : 0, -127, 127));
    }
    return k;
  }
  TTF_Font* font = fonts_.At(a.px);
  return font ? TTF_GetFontKerningSizeGlyphs32(font, prev, cp) : 0;
}

TextPainter::Atlas* TextPainter::AtlasFor(int px, int outline, uint32_t rgb, bool ladder) {
  ++tick_;
  rgb = software_ ? rgb & 0xFFFFFF : 0xFFFFFF;
  for (Atlas* a : atlases_)
    if (a->px == px && a->outline == outline && a->rgb == rgb && a->ladder == ladder) {
      a->used = tick_;
      return a;
    }
  TTF_Font* font = fonts_.At(px);
  if (!font) return nullptr;
  auto* a = new Atlas;
  a->px = px;
  a->outline = outline;
  a->rgb = rgb;
  a->ladder = ladder;
  a->lineH = TTF_FontHeight(font) + 2 * outline;
  a->skip = TTF_FontLineSkip(font);
  // Starts at one row, about as wide as the number glyphs take, and grows (Grow) as glyphs
  // arrive: most sizes only ever show numbers and a few words.
  a->w = std::clamp((a->lineH * 10 + 63) / 64 * 64, 128, kMaxAtlasSide);
  a->h = std::min(a->lineH, kMaxAtlasSide);
  a->bytes = static_cast<size_t>(a->w) * a->h * 8;  // the texture and its copy
  MakeRoom(a->bytes);
  if (!CreateTexture(*a)) {
    delete a;
    return nullptr;
  }
  a->glyphs.reserve(kMaxGlyphs);
  a->table.assign(kMaxGlyphs * 2, 0);
  a->kern.assign(128 * 128, Atlas::kUnknown);
  a->Empty();
  a->used = tick_;
  bytes_ += a->bytes;
  atlases_.push_back(a);
  // What numbers are made of, now: a counter reaching a new digit (or a box number its first
  // "7") then draws from the atlas as it is instead of rasterising in the middle of play.
  for (char c : std::string_view(kNumberGlyphs)) GlyphFor(*a, static_cast<unsigned char>(c));
  return a;
}

void TextPainter::Refill(Atlas& a) {
  // Glyph draws already queued read the cells about to be reused: draw them now.
  SDL_RenderFlush(renderer_);
  a.Empty();
  ++refills_;
}

const TextPainter::Glyph* TextPainter::GlyphFor(Atlas& a, uint32_t cp) {
  if (int i = a.Find(cp); i >= 0) return &a.glyphs[i];
  TTF_Font* font = fonts_.At(a.px);
  if (!font) return nullptr;
  if (a.outline > 0) TTF_SetFontOutline(font, a.outline);
  Glyph g;
  g.cp = cp;
  int maxx = 0, miny = 0, maxy = 0;
  if (TTF_GlyphMetrics32(font, cp, &g.minx, &maxx, &miny, &maxy, &g.advance) != 0) g.minx = g.advance = 0;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(
      font, cp, SDL_Color{static_cast<Uint8>(a.rgb >> 16), static_cast<Uint8>(a.rgb >> 8), static_cast<Uint8>(a.rgb), 255});
  if (a.outline > 0) TTF_SetFontOutline(font, 0);
  if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  ++rasterised_;
  bool placed = false;
  if (s && s->w <= kMaxAtlasSide) {
    bool refilled = false;
    for (;;) {
      int x = a.penX, y = a.penY;
      if (x + s->w > a.w) {
        x = 0;
        y += a.lineH;
      }
      if (s->w <= a.w && y + a.lineH <= a.h && a.glyphs.size() < kMaxGlyphs) {
        a.penX = x;
        a.penY = y;
        placed = true;
        break;
      }
      if (a.glyphs.size() < kMaxGlyphs && Grow(a)) continue;
      if (refilled || a.glyphs.empty()) break;  // it fits nowhere: drawn as nothing
      Refill(a);
      refilled = true;
    }
  }
  if (placed) {
    g.x = a.penX;
    g.y = a.penY;
    g.w = s->w;
    SDL_Rect cell{g.x, g.y, s->w, std::min(s->h, a.lineH)};
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(s, nullptr, a.pixels, &cell);
    const void* at = static_cast<uint8_t*>(a.pixels->pixels) + cell.y * a.pixels->pitch + cell.x * 4;
    // Blending the cell's blank rows changes no pixel but costs as much as the inked ones.
    auto inked = [&](int row) {
      const auto* p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(at) + row * a.pixels->pitch);
      for (int i = 0; i < cell.w; ++i)
        if (p[i] >> 24) return true;
      return false;
    };
    int first = 0, last = cell.h;
    while (first < last && !inked(first)) ++first;
    while (last > first && !inked(last - 1)) --last;
    g.top = first;
    g.rows = last - first;
    SDL_UpdateTexture(a.texture, &cell, at, a.pixels->pitch);
    if (a.faded) SDL_UpdateTexture(a.faded, &cell, at, a.pixels->pitch);
    a.penX += s->w;
  }
  if (s) SDL_FreeSurface(s);
  a.glyphs.push_back(g);
  a.Index(cp, static_cast<int>(a.glyphs.size()) - 1);
  if (cp < 128) {
    // Its kerning with every ASCII glyph already here, now: asking SDL_ttf later, when a new
    // pair first shows up in a changing label, may load glyphs again (its cache is small).
    for (const Glyph& o : a.glyphs) {
      if (o.cp >= 128) continue;
      for (auto [l, r] : {std::pair{o.cp, cp}, std::pair{cp, o.cp}}) {
        int8_t& k = a.kern[l * 128 + r];
        if (k == Atlas::kUnknown)
          k = static_cast<int8_t>(std::clamp(TTF_GetFontKerningSizeGlyphs32(font, l, r), -127, 127));
      }
    }
  }
  return &a.glyphs.back();
}

namespace {
// Cuts a scaled draw (src stretched onto dst) to the output's w x h, the source in proportion.
// False when nothing of it shows.
bool CropScaled(SDL_Rect& src, SDL_Rect& dst, int w, int h) {
  if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= w && dst.y + dst.h <= h) return true;
  const int x0 = std::max(dst.x, 0), y0 = std::max(dst.y, 0);
  const int x1 = std::min(dst.x + dst.w, w), y1 = std::min(dst.y + dst.h, h);
  if (x1 <= x0 || y1 <= y0) return false;
  const double sx = static_cast<double>(src.w) / dst.w, sy = static_cast<double>(src.h) / dst.h;
  const int sx0 = src.x + static_cast<int>(std::lround((x0 - dst.x) * sx));
  const int sx1 = src.x + static_cast<int>(std::lround((x1 - dst.x) * sx));
  const int sy0 = src.y + static_cast<int>(std::lround((y0 - dst.y) * sy));
  const int sy1 = src.y + static_cast<int>(std::lround((y1 - dst.y) * sy));
  if (sx1 <= sx0 || sy1 <= sy0) return false;
  src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
  dst = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// A line's extent while its glyphs are added one by one.
struct Pen {
  int x = 0, left = 0, right = 0;
  uint32_t prev = 0;
  int Width() const { return std::max(x, right) - left; }
};
}  // namespace

void TextPainter::MeasureLine(Atlas& a, std::string_view text, Line& line) {
  Pen pen;
  for (size_t i = line.begin; i < line.end;) {
    const uint32_t cp = NextCodePoint(text, i);
    if (pen.prev) pen.x += Kern(a, pen.prev, cp);
    const Glyph* g = GlyphFor(a, cp);
    if (!g) break;
    const int left = pen.x + std::min(0, g->minx);
    pen.left = std::min(pen.left, left);
    pen.right = std::max(pen.right, left + g->w);
    pen.x += g->advance;
    pen.prev = cp;
  }
  line.width = pen.Width();
  line.shift = -pen.left;
}

bool TextPainter::Layout(Atlas& a, const Block& b, Size& size) {
  lines_.clear();
  const std::string_view t = b.text;
  size_t start = 0;
  for (;;) {
    size_t stop = t.find('\n', start);
    const bool last = stop == std::string_view::npos;
    if (last) stop = t.size();
    // A paragraph: at least one line, even empty; a final '\n' opens none.
    if (!(last && start == t.size() && !lines_.empty())) {
      size_t p = start;
      do {
        Line line{p, stop};
        if (b.wrap > 0) {
          // The longest run of glyphs that fits, then back to the last space in it.
          Pen pen;
          size_t i = p, over = stop;
          while (i < stop) {
            const size_t at = i;
            const uint32_t cp = NextCodePoint(t, i);
            if (pen.prev) pen.x += Kern(a, pen.prev, cp);
            const Glyph* g = GlyphFor(a, cp);
            if (!g) return false;
            const int left = pen.x + std::min(0, g->minx);
            Pen next = pen;
            next.left = std::min(pen.left, left);
            next.right = std::max(pen.right, left + g->w);
            next.x += g->advance;
            next.prev = cp;
            if (next.Width() > b.wrap && at > p) {
              over = at;
              break;
            }
            pen = next;
          }
          if (over < stop) {
            // Back to the last space before the glyph that overflowed (even when that glyph is a
            // space itself); a line without one breaks inside its word.
            size_t end = over;
            size_t space = t.rfind(' ', over - 1);
            if (space != std::string_view::npos && space >= p) end = space;
            if (t[end] == ' ') {
              while (end < stop && t[end] == ' ') ++end;  // the spaces stay at the line's end
            }
            line.end = end;
          }
        }
        MeasureLine(a, t, line);
        lines_.push_back(line);
        p = line.end;
      } while (p < stop);
    }
    if (last) break;
    start = stop + 1;
  }
  const bool block = b.wrap > 0 || lines_.size() > 1 || t.find('\n') != std::string_view::npos;
  int widest = 0;
  for (const Line& l : lines_) widest = std::max(widest, l.width);
  size.w = b.wrap > 0 && (lines_.size() > 1 || (block && b.align != 0)) ? b.wrap : widest;
  size.h = static_cast<int>(lines_.size() - 1) * a.skip + a.lineH;
  return true;
}

TextPainter::Atlas* TextPainter::AtlasOf(const Block& b, float& scale) {
  const int px = std::clamp(b.px, 1, 512), outline = std::max(b.outline, 0);
  scale = 1;
  if (!b.ladder) return AtlasFor(px, outline, b.rgb, false);
  const int step = LadderStep(px);
  scale = static_cast<float>(px) / static_cast<float>(step);
  // The outline grows with the glyphs: at the step it is as wide, relatively, as asked.
  const int o = outline > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(outline) / scale))) : 0;
  return AtlasFor(step, o, b.rgb, true);
}

namespace {
// A ladder block in its atlas's pixels: the wrap width grows as the glyphs do.
TextPainter::Block AtStep(const TextPainter::Block& b, float scale) {
  TextPainter::Block at = b;
  if (b.wrap > 0) at.wrap = std::max(1, static_cast<int>(static_cast<float>(b.wrap) / scale));
  return at;
}
// A ladder block's size, from its size at the step.
TextPainter::Size Shrunk(const TextPainter::Block& b, const TextPainter::Block& at, TextPainter::Size size,
                         float scale) {
  TextPainter::Size out{static_cast<int>(std::lround(static_cast<float>(size.w) * scale)),
                        static_cast<int>(std::lround(static_cast<float>(size.h) * scale))};
  if (at.wrap > 0 && size.w == at.wrap) out.w = b.wrap;  // a block as wide as its wrap
  return out;
}
}  // namespace

TextPainter::Size TextPainter::Measure(const Block& b) {
  Size size;
  if (b.text.empty() || b.px <= 0) return size;
  float scale = 1;
  Atlas* a = AtlasOf(b, scale);
  if (!a) return {};
  if (!b.ladder) return Layout(*a, b, size) ? size : Size{};
  const Block at = AtStep(b, scale);
  if (!Layout(*a, at, size)) return {};
  return Shrunk(b, at, size, scale);
}

// Each glyph of the laid-out block (lines_) with ink: its cell and where it goes, as the line's
// offset from the block's corner plus the glyph's offset along the line.
template <class Put>
bool TextPainter::EachGlyph(Atlas& a, const Block& b, const Size& size, Put&& put) {
  const bool block = b.wrap > 0 || lines_.size() > 1;
  for (size_t n = 0; n < lines_.size(); ++n) {
    const Line& line = lines_[n];
    int lx = 0;
    if (block && b.align == 1) lx = (size.w - line.width + 1) / 2;  // SDL_ttf rounds half a pixel up
    if (block && b.align == 2) lx = size.w - line.width;
    const int lineX = lx + line.shift, lineY = static_cast<int>(n) * a.skip;
    int pen = 0;
    uint32_t prev = 0;
    for (size_t i = line.begin; i < line.end;) {
      const uint32_t cp = NextCodePoint(b.text, i);
      if (prev) pen += Kern(a, prev, cp);
      prev = cp;
      // May grow the atlas, which remakes its texture and pixels: put reads them after.
      const Glyph* gl = GlyphFor(a, cp);
      if (!gl) return false;
      if (gl->w > 0 && gl->rows > 0) {
        const SDL_Rect cell{gl->x, gl->y + gl->top, gl->w, gl->rows};
        put(cell, lineX, lineY, pen + std::min(0, gl->minx), gl->top);
      }
      pen += gl->advance;
    }
  }
  return true;
}

bool TextPainter::Draw(const Block& b, int x, int y, GlyphSink& sink) {
  // A passing size is drawn shrunk from its step, which the sink's 1:1 cells cannot do.
  if (!software_ || b.ladder) return false;
  if (b.text.empty() || b.px <= 0) return true;
  float scale = 1;
  Atlas* a = AtlasOf(b, scale);
  Size size;
  if (!a || !Layout(*a, b, size)) return true;
  EachGlyph(*a, b, size, [&](const SDL_Rect& cell, int lineX, int lineY, int gx, int gy) {
    sink.Glyph(a->pixels, cell.x, cell.y, cell.w, cell.h, x + lineX + gx, y + lineY + gy);
  });
  return true;
}

void TextPainter::Draw(const Block& b, float x, float y, uint8_t alpha) {
  if (b.text.empty() || b.px <= 0 || alpha == 0) return;
  float scale = 1;
  Atlas* a = AtlasOf(b, scale);
  Size size;
  if (!a) return;
  if (b.ladder) {
    const Block at = AtStep(b, scale);
    if (Layout(*a, at, size)) DrawScaled(at, *a, size, scale, x, y, alpha);
    return;
  }
  if (!Layout(*a, b, size)) return;
  // The colour is in the glyphs on the software renderer. There a texture whose alpha
  // modulation switched on and off between draws would have its blitter rebuilt (and
  // allocated) each time: translucent text uses the atlas's second texture, opaque text the
  // first, unmodulated, on the fast blitter. Looked up per glyph: a glyph rasterised now may
  // grow the atlas, which remakes its textures.
  SDL_Texture* current = nullptr;
  auto texture = [&]() {
    SDL_Texture* t = software_ && alpha < 255 ? Faded(*a) : a->texture;
    if (t != current) {
      current = t;
      if (!software_)
        SDL_SetTextureColorMod(t, static_cast<Uint8>(b.rgb >> 16), static_cast<Uint8>(b.rgb >> 8),
                               static_cast<Uint8>(b.rgb));
      if (!software_ || alpha < 255) SDL_SetTextureAlphaMod(t, alpha);
    }
    return t;
  };
  EachGlyph(*a, b, size, [&](const SDL_Rect& cell, int lineX, int lineY, int gx, int gy) {
    const float ox = x + static_cast<float>(lineX), oy = y + static_cast<float>(lineY);
    SDL_FRect dst{ox + static_cast<float>(gx), oy + static_cast<float>(gy), static_cast<float>(cell.w),
                  static_cast<float>(cell.h)};
    SDL_RenderCopyF(renderer_, texture(), &cell, &dst);
  });
}

void TextPainter::DrawScaled(const Block& b, Atlas& a, const Size& size, float scale, float x, float y,
                             uint8_t alpha) {
  SDL_Texture* current = nullptr;
  auto texture = [&]() {  // as in Draw: looked up per glyph, set up when it changes
    SDL_Texture* t = software_ && alpha < 255 ? Faded(a) : a.texture;
    if (t != current) {
      current = t;
      if (!software_)
        SDL_SetTextureColorMod(t, static_cast<Uint8>(b.rgb >> 16), static_cast<Uint8>(b.rgb >> 8),
                               static_cast<Uint8>(b.rgb));
      if (!software_ || alpha < 255) SDL_SetTextureAlphaMod(t, alpha);
    }
    return t;
  };
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
  EachGlyph(a, b, size, [&](const SDL_Rect& cell, int lineX, int lineY, int gx, int gy) {
    // Whole output pixels, the glyph's edges rounded; cut to the output, as the software
    // renderer would otherwise stretch an edge-crossing glyph through a temporary surface.
    const float ox = x + static_cast<float>(lineX) * scale, oy = y + static_cast<float>(lineY) * scale;
    const float left = ox + static_cast<float>(gx) * scale;
    const float top = oy + static_cast<float>(gy) * scale;
    const float fw = static_cast<float>(cell.w) * scale, fh = static_cast<float>(cell.h) * scale;
    SDL_Rect dst{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), 0, 0};
    dst.w = static_cast<int>(std::lround(left + fw)) - dst.x;
    dst.h = static_cast<int>(std::lround(top + fh)) - dst.y;
    SDL_Rect src = cell;
    if (dst.w > 0 && dst.h > 0 && CropScaled(src, dst, outW, outH)) {
      if (software_ && dst.w == src.w && dst.h == src.h) {
        // Shrunk to its own size after rounding: one pixel less along its longer side keeps
        // the draw a stretching one.
        if (dst.h >= dst.w && dst.h > 1) --dst.h;
        else if (dst.w > 1) --dst.w;
        else ++dst.h;
      }
      SDL_RenderCopy(renderer_, texture(), &src, &dst);
    }
  });
}

}  // namespace ff::host
