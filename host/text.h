#pragma once
// Text through SDL_ttf: DejaVu Sans found through fontconfig, one TTF_Font per pixel size, and
// rendered labels cached as textures (key: text, size, colour, wrap width; bounded, least
// recently used goes first). Re-rasterising every label every frame would cost a third of a frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/lru.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace ff::host {

// The file of the best match for family, or "" when fontconfig has none.
std::string FindFontFile(std::string_view family = "DejaVu Sans");

class Fonts {
 public:
  Fonts() = default;
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
  // Finds the font through fontconfig (or takes file as given). False, with a log line, when
  // no font can be opened: text then draws as nothing.
  bool Open(const std::string& file = {});
  bool IsOpen() const { return !file_.empty(); }
  // The font at a pixel size (clamped to 1..512); nullptr when none is open.
  TTF_Font* At(int px);
  // Width and height of a one-line text at px.
  bool Measure(std::string_view text, int px, int& w, int& h);

 private:
  struct Sized {
    int px;
    TTF_Font* font;
    uint64_t used;
  };
  std::string file_;
  std::vector<Sized> sizes_;  // few sizes in practice; the least used one goes past kMaxSizes
  std::string scratch_;
  uint64_t tick_ = 0;
};

class TextCache {
 public:
  struct Label {
    SDL_Texture* texture = nullptr;  // nullptr for an empty text
    int w = 0, h = 0;                // in pixels
  };
  TextCache(SDL_Renderer* renderer, Fonts& fonts, size_t capacity = 512);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  struct Key {
    std::string_view text;
    int px = 0;          // font pixel size
    uint32_t rgba = 0;   // 0xRRGGBBAA; alpha is ignored (set it on the texture when drawing)
    int wrap = 0;        // wrap width in px; 0 = one line per '\n'
    int align = 0;       // lines of a block: 0 left, 1 centre, 2 right
    int outline = 0;     // > 0: only the outline of this width, for drawing behind the text
  };
  // The label for key. Valid until the next Get (which may evict it). An empty label when the
  // text cannot be rendered.
  Label Get(const Key& key);
  void Clear();

  size_t size() const { return table_.size(); }
  size_t capacity() const { return table_.capacity(); }
  uint64_t hits() const { return hits_; }
  uint64_t misses() const { return misses_; }

 private:
  struct Entry {
    std::string text;
    int px = 0, wrap = 0, align = 0, outline = 0;
    uint32_t rgba = 0;
    Label label;
  };
  static uint64_t Hash(const Key& k);
  static void Free(Entry& e);

  SDL_Renderer* renderer_;
  Fonts& fonts_;
  LruTable<Entry> table_;
  std::string scratch_;
  uint64_t hits_ = 0, misses_ = 0;
};

}  // namespace ff::host
