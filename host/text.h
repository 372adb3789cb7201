#pragma once
// Text through SDL_ttf: DejaVu Sans found through fontconfig, one TTF_Font per pixel size.
// The renderer draws text from glyphs cached in one atlas texture per size (TextPainter): each
// glyph is rasterised once, and a label is laid out from the font's metrics (with its kerning)
// and drawn as one textured quad per glyph, so a label whose text changes every frame costs
// neither a rasterisation nor an allocation. TextCache, a whole label per texture, is the older
// way, kept for comparison in the benchmarks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/lru.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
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

// Text drawn from glyph atlases: one texture per font size (and outline width) into which each
// glyph is rasterised the first time it is drawn, in white and tinted when drawn. On the
// software renderer, whose tinting blitter is several times slower than its plain one, glyphs
// are rasterised in their colour instead (one atlas per colour too), and a translucent draw
// uses a second texture of the same atlas that is always faded. An atlas is bounded: when a new glyph does
// not fit, it is emptied and refilled with what is drawn from then on (the renderer's queued
// draws are flushed first, so nothing drawn earlier changes). All atlases together stay under
// a byte budget; the least recently used goes first. Steady drawing allocates nothing.
//
// A text whose size is only passing through (seen in perspective, or in a scale animation) is
// drawn from a ladder of sizes instead: its glyphs are rasterised at the next step above the
// asked size and scaled down when drawn, so such texts keep a bounded set of atlases whatever
// sizes they pass through. A step is always strictly above the size it serves: ladder glyphs
// are always drawn scaled, which keeps the software blitter of their texture in one form (going
// between its stretching and plain forms rebuilds it, and allocates).
//
// Layout follows SDL_ttf's own rendering (TTF_RenderUTF8_Blended and its _Wrapped form): glyphs
// on the pen positions the font's advances give, lines TTF_FontLineSkip apart, wrapped at the
// last space that fits with the space kept at the line's end, a word wider than the line broken
// between letters. Kerning pairs from the font are applied.
class TextPainter {
 public:
  TextPainter(SDL_Renderer* renderer, Fonts& fonts, size_t budgetBytes = size_t{96} << 20);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  struct Block {
    std::string_view text;
    int px = 0;       // font pixel size
    int wrap = 0;     // wrap width in px; 0 = one line per '\n'
    int align = 0;    // lines of a block: 0 left, 1 centre, 2 right
    int outline = 0;  // > 0: the outline of this width only, for drawing behind the text
    uint32_t rgb = 0xFFFFFF;  // its colour (0xRRGGBB), where glyphs are rasterised in colour
    bool ladder = false;      // a size in passing: drawn scaled from LadderStep(px)
  };
  // The size a ladder text of px is rasterised at: px + 1 up to kLadderLinear, then a geometric
  // ladder (about 12 % apart). Always above px.
  static int LadderStep(int px);
  static constexpr int kLadderLinear = 12;
  struct Size {
    int w = 0, h = 0;
  };
  // The size the block takes (as the label SDL_ttf would render: an outline adds its width on
  // every side). {0, 0} when it cannot be laid out (no font, empty text).
  Size Measure(const Block& b);
  // Takes the glyphs of a draw instead of the renderer: each one's inked cell of its atlas's
  // pixels (straight ARGB8888, in the text's colour), to go with its top-left corner at (x, y)
  // in output pixels. The software painter blends them with its own row loops.
  class GlyphSink {
   public:
    virtual void Glyph(const SDL_Surface* atlas, int cellX, int cellY, int w, int h, int x, int y) = 0;

   protected:
    ~GlyphSink() = default;
  };
  // Draws the block with its top-left corner at (x, y) in output pixels, in its colour at
  // opacity alpha.
  void Draw(const Block& b, float x, float y, uint8_t alpha = 255);
  // The same glyphs, handed to sink. Only where the colour is in the atlas (the software
  // renderer) and at full opacity: false, with nothing drawn, otherwise.
  bool Draw(const Block& b, int x, int y, GlyphSink& sink);
  // Drops every atlas (say, when the output scale changes every size).
  void Clear();

  size_t rasterised() const { return rasterised_; }  // glyphs rasterised so far
  size_t atlases() const;
  size_t bytes() const { return bytes_; }
  uint64_t refills() const { return refills_; }  // atlases emptied because they were full

 private:
  struct Glyph {
    uint32_t cp = 0;
    int minx = 0, advance = 0;
    int x = 0, y = 0, w = 0;  // its cell in the atlas (cells are a line tall)
    int top = 0, rows = 0;    // the rows of its cell with ink: only those are drawn
  };
  struct Atlas;
  struct Line {
    size_t begin = 0, end = 0;  // byte range in the text
    int width = 0, shift = 0;   // extent, and how far the first pen position sits right of it
  };
  Atlas* AtlasFor(int px, int outline, uint32_t rgb, bool ladder);
  // The atlas a block is drawn from, and the scale from it to the asked size.
  Atlas* AtlasOf(const Block& b, float& scale);
  SDL_Texture* Faded(Atlas& a);
  void Free(Atlas* a);
  void MakeRoom(size_t bytes, const Atlas* keep = nullptr);  // keep stays, whatever its age
  bool CreateTexture(Atlas& a);  // (re)makes the texture at the atlas's size, keeping its cells
  bool Grow(Atlas& a);
  int Kern(Atlas& a, uint32_t prev, uint32_t cp);
  const Glyph* GlyphFor(Atlas& a, uint32_t cp);
  void Refill(Atlas& a);
  // One line's extent: its width and the offset of pen position 0 within it.
  void MeasureLine(Atlas& a, std::string_view text, Line& line);
  // Splits text into lines_ (wrapping at wrap px when > 0); false without a font.
  bool Layout(Atlas& a, const Block& b, Size& size);
  void DrawScaled(const Block& b, Atlas& a, const Size& size, float scale, float x, float y, uint8_t alpha);
  template <class Put>
  bool EachGlyph(Atlas& a, const Block& b, const Size& size, Put&& put);

  SDL_Renderer* renderer_;
  Fonts& fonts_;
  bool software_ = false;
  size_t budget_;
  std::vector<Atlas*> atlases_;
  std::vector<Line> lines_;
  size_t bytes_ = 0;
  size_t rasterised_ = 0;
  uint64_t refills_ = 0;
  uint64_t tick_ = 0;
};

}  // namespace ff::host
