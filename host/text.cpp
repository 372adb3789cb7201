#include "host/text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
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
constexpr size_t kMaxSizes = 24;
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
