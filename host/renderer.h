#pragma once
// Paints a DrawList through an SDL_Renderer: the window's, or a software renderer on a surface
// for screenshots and benchmarks; the same code for both. The 1080x1920 logical screen is
// scaled to fit the output and centred, with black bars (letterbox).
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/damage.h"
#include "host/lru.h"
#include "host/text.h"
#include "platform/draw.h"

namespace ff::host {

// Logical screen <-> output pixels.
struct Letterbox {
  float scale = 1;
  float offX = 0, offY = 0;
  int outW = kScreenWidth, outH = kScreenHeight;

  static Letterbox Fit(int outW, int outH);
  Vector2 ToLogical(Vector2 pixel) const { return {(pixel.x - offX) / scale, (pixel.y - offY) / scale}; }
  Vector2 ToPixel(Vector2 logical) const { return {logical.x * scale + offX, logical.y * scale + offY}; }
  SDL_Rect ScreenRect() const;
};

class Renderer {
  friend class OffscreenTarget;

 public:
  // fonts may be shared between renderers; textures and glyph atlases belong to this renderer.
  Renderer(SDL_Renderer* renderer, Fonts& fonts);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Reads the output size and fits the logical screen into it. Call when the window resizes.
  void UpdateOutputSize();
  const Letterbox& letterbox() const { return box_; }

  // Clears the logical screen to list.clearColor (the bars are always black) and paints list:
  // the world layer, then the screen layer, then toasts.
  void Paint(const DrawList& list);
  // Paints list over the frame painted last, only where the two differ: the places of the
  // commands that changed, appeared or went, merged into a few rectangles (damage()). The
  // pixels come out as Paint's. False when nothing differs: the output already shows list.
  // The first frame, one after the output changed size or something else drew over it
  // (PaintVeil, Forget), one whose changes cover most of the screen, and every changed frame of
  // a renderer whose output does not persist between presents are painted whole.
  bool PaintChanges(const DrawList& list);
  // The next PaintChanges paints the whole frame (the output no longer shows the last one).
  void Forget() { kept_ = false; }
  // What the last PaintChanges repainted, in output pixels: empty when nothing changed, the
  // whole screen when it painted everything.
  const DamageRegion& damage() const { return damage_; }
  // A translucent veil with one line of text over everything (e.g. "Paused").
  void PaintVeil(std::string_view text);

  // The output as RGBA pixels (call after Paint, before SDL_RenderPresent). nullptr on failure.
  SDL_Surface* ReadPixels();
  // ReadPixels, saved as PNG. False, with a log line, on failure.
  bool SavePng(const std::string& path);

  SDL_Renderer* sdl() const { return renderer_; }
  TextPainter& text() { return text_; }
  size_t UploadCount() const { return uploads_; }
  bool Software() const { return software_; }
  size_t BakeCount() const { return bakes_; }
  // The software renderer paints sprites through its own row loops straight into the output
  // surface, where it can reach it. Off, every sprite goes through SDL's blits as pictures made
  // on the CPU (the same bytes, slower); scalar lanes run the loops without SIMD. For tests.
  void UseOwnSpans(bool on) { ownSpans_ = on; }
  void UseScalarLanes(bool on) { scalarLanes_ = on; }
  // The kept layer under the changing commands: how often a damaged box was restored from it,
  // and how often it was painted anew. For tests and benchmarks.
  size_t LayerRestores() const { return layerRestores_; }
  size_t LayerBuilds() const { return layerBuilds_; }

 private:
  struct Tex {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;  // software renderers: the pixels, for baking
    uint32_t version = 0;
    int w = 0, h = 0;
    bool opaque = false;  // every texel's alpha is 255
  };
  // A sprite scaled and tinted ahead of time: the software renderer blits those without
  // scaling or modulation, several times faster than doing either per frame.
  struct Baked {
    TextureId id = kNoTexture;
    uint32_t version = 0;
    SDL_Rect src{};
    int w = 0, h = 0;
    uint32_t rgba = 0;
    SDL_Surface* pixels = nullptr;
    SDL_Texture* texture = nullptr;  // made from pixels when SDL must draw it
    bool opaque = false;
    size_t bytes = 0;
  };
  const Tex* TextureFor(TextureId id);
  Baked* BakedFor(TextureId id, const Tex& tex, const SDL_Rect& src, int w, int h, uint32_t rgba);
  // The surface the software renderer draws into, when the row loops may paint it straight
  // (what SDL had queued is drawn first); nullptr otherwise.
  SDL_Surface* Direct();
  // src's rectangle of pixels, unscaled, with its top left at (x, y) of the output: copied when
  // opaque, else blended as SDL blends; inside the clip.
  void Blit(SDL_Surface* out, const SDL_Surface* src, const SDL_Rect& from, int x, int y, bool opaque);
  // The same, its alpha faded by alpha as SDL's alpha modulation fades it.
  void BlitFaded(SDL_Surface* out, const SDL_Surface* src, const SDL_Rect& from, int x, int y, Uint8 alpha);
  void PaintQuad(const QuadCommand& q);
  // The turn PaintQuad gives a sprite of w x h output pixels turned by rotation degrees: 0 where
  // it would not show.
  float ShownTurn(float rotation, float w, float h) const;
  bool BlendFill(const SDL_FRect& rect, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
  void PaintText(const TextCommand& t);
  // Where and how PaintText draws t: the block, its top-left corner and size in output pixels.
  struct PlacedText {
    TextPainter::Block block;
    float x = 0, y = 0;
    int w = 0, h = 0, outline = 0;
  };
  bool PlaceText(const TextCommand& t, PlacedText& out);
  // The frame's commands in painting order into into, each with its clip in output pixels.
  void Record(const DrawList& list, FrameRecord& into);
  // The pixels a recorded command may touch (a little generous), worked out once.
  PixelBox BoundsOf(const FrameRecord& record, FrameRecord::Entry& e);
  void PaintWhole(const DrawList& list);
  // Paints the commands that reach box (output pixels), over the clear colour, clipped to it.
  void PaintBox(const DrawList& list, const PixelBox& box);
  // Paints next_'s commands [from, to) that reach box, clipped to it.
  void PaintRange(const DrawList& list, const PixelBox& box, size_t from, size_t to);
  void FillClear(const DrawList& list, const PixelBox& box);
  // Whether the layer's commands are still the first ones reaching its box in next_ (matched
  // against shown_); sets its end in next_.
  bool LayerHolds();
  // Paints box's neighbourhood whole, keeping what its unchanged first commands paint as the
  // layer. False when nothing is worth keeping there (box is then painted as PaintBox does).
  bool BuildLayer(const DrawList& list, SDL_Surface* out, const PixelBox& box);
  // box (inside the layer) from the layer, then the commands over it.
  void RestoreBox(const DrawList& list, SDL_Surface* out, const PixelBox& box);
  // After a paint: list is what the output shows.
  void Keep(const DrawList& list);
  void PaintMesh(const DrawList& list, const MeshCommand& m);
  void PaintTranslucentMesh(const int* indices, uint32_t indexCount);
  // Only the pixels inside clip (output pixels) are drawn.
  void PaintTurnedQuad(const Tex& tex, const SDL_Rect& src, Vector2 centre, float w, float h, float degrees,
                       bool flipX, bool flipY, uint32_t rgba, const SDL_Rect& clip);
  // The scratch picture both draw through, at least w x h; nullptr when it cannot be made.
  SDL_Texture* Scratch(int w, int h);
  const Tex* White();

  SDL_Renderer* renderer_;
  TextPainter text_;
  Letterbox box_;
  std::vector<Tex> textures_;  // by TextureId - 1
  Tex white_;                  // for rotated plain quads
  bool software_ = false;
  LruTable<Baked> baked_{2048};
  size_t bakedBytes_ = 0;
  size_t bakes_ = 0;
  std::vector<SDL_Vertex> meshScratch_;
  std::vector<float> meshPixels_;          // premultiplied RGBA of a translucent mesh
  SDL_Texture* scratch_ = nullptr;         // a picture made on the CPU for one draw
  int scratchW_ = 0, scratchH_ = 0;
  std::vector<uint8_t> uploadScratch_;
  SDL_Surface* target_ = nullptr;  // the surface a software renderer draws into, when known
  SDL_Rect clip_{};                // the clip set, in output pixels
  uint8_t blendLut_[4][256] = {};
  FrameRecord shown_, next_;  // the frame the output shows, and the one being painted
  DamageRegion damage_;
  // What a box of the screen looks like after the frame's first commands reaching it, which
  // stayed the same frame after frame (the background under a turning ship): a damaged box
  // inside it starts from a copy of these pixels instead of from the clear colour.
  struct Layer {
    PixelBox box;              // output pixels (empty: no layer)
    uint32_t count = 0;        // the commands reaching box it holds (0: none)
    size_t end = 0;            // next_'s first command past them
    std::vector<uint32_t> pixels;  // box's rows; sized once for the whole screen
  };
  Layer layer_;
  size_t layerRestores_ = 0, layerBuilds_ = 0;
  bool kept_ = false;         // shown_ is on the output
  Letterbox keptBox_;
  Color keptClear_;
  size_t uploads_ = 0;
  bool ownSpans_ = true;
  bool scalarLanes_ = false;
};

// A software renderer drawing into its own 1080x1920 surface: screenshots without a window.
class OffscreenTarget {
 public:
  explicit OffscreenTarget(Fonts& fonts, int w = kScreenWidth, int h = kScreenHeight);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  bool ok() const { return renderer_ != nullptr; }
  Renderer& renderer() { return *renderer_; }
  SDL_Surface* surface() const { return surface_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  Renderer* renderer_ = nullptr;
};

}  // namespace ff::host
