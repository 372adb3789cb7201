/*
 * Lays out an HTML page with litehtml and keeps its painting as a list that can be drawn again
 * without litehtml. Load checks the markup bounds, parses, and calls Render, which lays the page
 * out and has Record collect quads, texts, meshes and clips through the container callbacks of
 * Impl. Replay copies that recording into a DrawList, moved by an origin and faded by an alpha.
 * Pointer events go to the document and render again when it reports a change. litehtml works in
 * CSS px and the recording in logical px; zoom converts between them.
 */
#include "host/web/page.h"

#include <SDL_ttf.h>
#include <litehtml/litehtml.h>
// after litehtml.h, which it needs
#include <litehtml/el_td.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "host/text.h"
#include "host/web/markup_bounds.h"
#include "host/web/url.h"
#include "platform/log.h"

namespace ff::host::web {

// Without these rules an element would fall back to the CSS initial values, so even a div would
// lay out inline. Context parses the sheet once for the whole process.
const char* MasterCss() {
  // A small default stylesheet: block and inline boxes, headings, lists, tables, links, images.
  return R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset,
h1, h2, h3, h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre,
header, footer, section, article, nav, aside, main, figure, figcaption { display: block; }
head, script, style, title, meta, link, base, template, noscript { display: none; }
html { font-family: sans-serif; font-size: 16px; color: black; }
body { margin: 8px; line-height: 1.25; }
a, span, b, strong, i, em, u, s, small, big, code, label, abbr, sub, sup, font { display: inline; }
img { display: inline-block; }
br { display: block; }
li { display: list-item; }
ul, ol { margin: 1em 0; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; } tbody { display: table-row-group; } tfoot { display: table-footer-group; }
tr { display: table-row; } td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
p, blockquote, dl, pre, figure { margin: 1em 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold; }
b, strong { font-weight: bold; }
i, em { font-style: italic; }
u { text-decoration: underline; }
s { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
center { text-align: center; }
pre, code { white-space: pre; }
pre { white-space: pre; }
hr { border: 1px inset; margin: 0.5em auto; }
a { color: #0000EE; text-decoration: underline; cursor: pointer; }
)css";
}

namespace {

litehtml::context& Context() {
  // Built on first use and shared by the pages. It is never deleted, so no destructor runs for it
  // at exit.
  static litehtml::context* ctx = [] {
    auto* c = new litehtml::context;
    c->load_master_stylesheet(MasterCss());
    return c;
  }();
  return *ctx;
}

Color ToColor(const litehtml::web_color& c) {
  return {c.red / 255.f, c.green / 255.f, c.blue / 255.f, c.alpha / 255.f};
}

// CSS px to logical px when z is the page's zoom.
Rect ToRect(const litehtml::position& p, float z) {
  return {p.x * z, p.y * z, p.width * z, p.height * z};
}

// Corner radii in logical px (top-left, top-right, bottom-right, bottom-left), each at most half
// the rectangle.
struct Radii {
  float r[4] = {0, 0, 0, 0};
  // Radii of half a pixel or less count as square, which lets callers draw plain quads instead of
  // a mesh.
  bool Any() const { return r[0] > 0.5f || r[1] > 0.5f || r[2] > 0.5f || r[3] > 0.5f; }
};
Radii ToRadii(const litehtml::border_radiuses& b, const Rect& box, float z) {
  Radii out;
  float cap = 0.5f * std::min(box.w, box.h);
  // An elliptical corner becomes a circular one of its smaller radius. The cap keeps neighbouring
  // arcs from crossing: in a 100x20 box a radius of 50 is cut to 10.
  auto one = [&](int x, int y) { return std::clamp(static_cast<float>(std::min(x, y)) * z, 0.f, cap); };
  out.r[0] = one(b.top_left_x, b.top_left_y);
  out.r[1] = one(b.top_right_x, b.top_right_y);
  out.r[2] = one(b.bottom_right_x, b.bottom_right_y);
  out.r[3] = one(b.bottom_left_x, b.bottom_left_y);
  return out;
}

// litehtml pads every row of a table to its widest row and makes a grid cell for each column a
// cell spans, so one "colspan=99999999" from a server would take gigabytes, and it indexes its
// grid with a span below 1 unchecked. An ad page never spans more than a few columns or rows: a
// cell's span is kept inside 1..kMaxSpan.
constexpr int kMaxSpan = 64;

class CappedCell final : public litehtml::el_td {
 public:
  using litehtml::el_td::el_td;
  void set_attr(const litehtml::tchar_t* name, const litehtml::tchar_t* val) override {
    if (name && val && (!litehtml::t_strcasecmp(name, _t("colspan")) || !litehtml::t_strcasecmp(name, _t("rowspan")))) {
      // Text that is no number reads as 0 and ends up as 1; a number too large for long saturates
      // and ends up as kMaxSpan.
      const long n = std::strtol(val, nullptr, 10);
      if (n < 1 || n > kMaxSpan) {
        // Replaces the value before the base class stores it, so layout never meets the raw span:
        // "99999999" is passed on as "64".
        litehtml::el_td::set_attr(name, std::to_string(n < 1 ? 1 : kMaxSpan).c_str());
        return;
      }
    }
    litehtml::el_td::set_attr(name, val);
  }
};

constexpr int kArcSteps = 6;  // segments per rounded corner
// Both ends of each arc are emitted, so a corner gives kArcSteps + 1 points and the outline 28.
// Perimeter writes that many whatever the radii, and its output array must have room for them.
constexpr int kPerimeterPoints = 4 * (kArcSteps + 1);

// The outline of a rounded rectangle, clockwise from the top-left corner's arc.
void Perimeter(const Rect& b, const Radii& rad, Vector2* out) {
  // Centres of the corner arcs, each moved inward from its corner by that corner's radius.
  const float cx[4] = {b.x + rad.r[0], b.x + b.w - rad.r[1], b.x + b.w - rad.r[2], b.x + rad.r[3]};
  const float cy[4] = {b.y + rad.r[0], b.y + rad.r[1], b.y + b.h - rad.r[2], b.y + b.h - rad.r[3]};
  int k = 0;
  for (int c = 0; c < 4; ++c) {
    float start = 3.14159265f * (1.f + 0.5f * static_cast<float>(c));  // 180, 270, 0, 90 degrees
    // With y pointing down, corner 0 runs from 180 degrees, on the left edge, to 270, on the top
    // edge. A zero radius puts all seven points on the corner itself, so the point count stays the
    // same and two outlines can be paired point by point in AddRing.
    for (int s = 0; s <= kArcSteps; ++s) {
      float a = start + 0.5f * 3.14159265f * static_cast<float>(s) / kArcSteps;
      out[k++] = {cx[c] + std::cos(a) * rad.r[c], cy[c] + std::sin(a) * rad.r[c]};
    }
  }
}

struct FontInfo {
  int px = 16;          // logical px of the font
  int outline = 0;      // faux bold: the glyphs drawn with an outline of their own colour
  bool underline = false;
  bool lineThrough = false;
  int ascent = 0;       // logical px
};

}  // namespace

// The document is given this object's address in Load and calls back through it, so the object
// must stay in place for as long as doc lives; Page keeps it on the heap behind impl_.
struct Page::Impl final : public litehtml::document_container {
  Fonts& fonts;
  PageImages images;
  std::shared_ptr<litehtml::document> doc;
  // url is the address given to Load. base starts equal to it and moves when the page names a base
  // of its own; picture addresses resolve against base.
  std::string url, base;
  Vector2 size{};
  float zoom = kCssPixel;  // logical px per CSS px: kCssPixel, nudged so the width is whole CSS px
  std::string html;
  // A font handle given to litehtml is the index here plus one, so 0 stands for no font. The table
  // may be cleared only after doc is gone.
  std::vector<FontInfo> fontTable;
  std::string scratch;
  // Set by on_anchor_click while litehtml handles a button release, and taken by PointerUp right
  // after.
  std::optional<std::string> clicked;

  // The recorded painting, in logical px relative to the page's top-left.
  struct Op {
    // Tells which list index points into: quads, texts or meshes. The order of ops is the paint
    // order, which the separate lists alone would lose.
    DrawKind kind;
    uint32_t index;
    uint32_t clip;  // 0: none, else clips[clip - 1]
  };
  struct RecQuad {
    Rect r;
    Color color;
    TextureId texture = kNoTexture;
    Rect source{};
  };
  struct RecText {
    std::string text;
    float px;
    Color color;
    Vector2 at;
    float outline;
  };
  struct RecMesh {
    // A slice of verts and one of idx. The indices count from the mesh's own first vertex, not
    // from the start of verts.
    uint32_t firstVertex, vertexCount, firstIndex, indexCount;
  };
  std::vector<Op> ops;
  std::vector<RecQuad> quads;
  std::vector<RecText> texts;
  std::vector<RecMesh> meshes;
  std::vector<MeshVertex> verts;
  std::vector<uint32_t> idx;
  // Grows through a whole recording: rectangles stay after their clip ends, since ops already
  // recorded still refer to them.
  std::vector<Rect> clips;
  // Numbers in the form Op::clip uses, index plus one, with the clip in force at the back.
  std::vector<uint32_t> clipStack;

  Impl(Fonts& f, PageImages im) : fonts(f), images(std::move(im)) {}
  // Members are destroyed in reverse order, which would free the lists and tables before doc; the
  // explicit reset makes the document go first.
  ~Impl() { doc.reset(); }  // delete_font runs while the container is still whole

  uint32_t Clip() const { return clipStack.empty() ? 0 : clipStack.back(); }
  void AddQuadRec(const Rect& r, Color c, TextureId t = kNoTexture, Rect src = {}) {
    // Nothing invisible is recorded, so QuadCount does not count empty or fully transparent boxes.
    if (r.Empty() || c.a <= 0) return;
    // The op goes in before its record, so size() is the index the record is about to take.
    ops.push_back({DrawKind::Quad, static_cast<uint32_t>(quads.size()), Clip()});
    quads.push_back({r, c, t, src});
  }
  // Fills an outline with triangles around the average of its points. That covers the shape
  // properly for a convex outline, which is what Perimeter makes.
  void AddFan(const Vector2* pts, int n, Color c) {
    uint32_t first = static_cast<uint32_t>(verts.size()), firstIdx = static_cast<uint32_t>(idx.size());
    Vector2 centre{0, 0};
    for (int i = 0; i < n; ++i) centre = centre + pts[i];
    centre = centre * (1.f / static_cast<float>(n));
    verts.push_back({centre, c, {}});
    for (int i = 0; i < n; ++i) verts.push_back({pts[i], c, {}});
    for (int i = 0; i < n; ++i) {
      idx.push_back(0);
      idx.push_back(static_cast<uint32_t>(1 + i));
      // The modulo closes the fan: with n = 28 the last triangle is 0, 28, 1.
      idx.push_back(static_cast<uint32_t>(1 + (i + 1) % n));
    }
    ops.push_back({DrawKind::Mesh, static_cast<uint32_t>(meshes.size()), Clip()});
    meshes.push_back({first, static_cast<uint32_t>(n + 1), firstIdx, static_cast<uint32_t>(n * 3)});
  }
  // Fills the band between two outlines, which must have the same number of points in the same
  // order. Outer points take the even vertex numbers and inner ones the odd, and each step adds
  // two triangles; 28 points give 56 vertices and 168 indices.
  void AddRing(const Vector2* outer, const Vector2* inner, int n, Color c) {
    uint32_t first = static_cast<uint32_t>(verts.size()), firstIdx = static_cast<uint32_t>(idx.size());
    for (int i = 0; i < n; ++i) {
      verts.push_back({outer[i], c, {}});
      verts.push_back({inner[i], c, {}});
    }
    for (int i = 0; i < n; ++i) {
      uint32_t o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = 2 * ((i + 1) % n) + 1;
      for (uint32_t v : {o0, o1, i1, o0, i1, i0}) idx.push_back(v);
    }
    ops.push_back({DrawKind::Mesh, static_cast<uint32_t>(meshes.size()), Clip()});
    meshes.push_back({first, static_cast<uint32_t>(n * 2), firstIdx, static_cast<uint32_t>(n * 6)});
  }

  // The lists are emptied even without a document, so calling this after a failed load wipes the
  // former page's painting.
  void Record() {
    ops.clear();
    quads.clear();
    texts.clear();
    meshes.clear();
    verts.clear();
    idx.clear();
    clips.clear();
    clipStack.clear();
    if (!doc) return;
    // The area covers the whole document even where it is larger than the view, so content outside
    // the view is recorded too and it is Replay's clip that cuts it.
    litehtml::position all(0, 0, std::max(doc->width(), static_cast<int>(std::ceil(size.x / zoom))),
                           std::max(doc->height(), static_cast<int>(std::ceil(size.y / zoom))));
    doc->draw(0, 0, 0, &all);
  }

  void Render() {
    if (!doc) return;
    // Comes before the layout, so that media rules are matched against the present size first.
    doc->media_changed();
    // Load picks zoom so that this quotient is a whole number; rounding only removes the float
    // error. The lower bound keeps a zero-width view from laying out at 0.
    doc->render(std::max(1, static_cast<int>(std::lround(size.x / zoom))));
    Record();
  }

  // ---- litehtml::document_container ----
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int sizeCss, int weight, litehtml::font_style,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    // FontInfo keeps logical px for drawing, while the metrics handed back through fm are in CSS
    // px. The family and the italic style are not used: every font comes from fonts at the wanted
    // size.
    FontInfo f;
    f.px = std::max(1, static_cast<int>(std::lround(static_cast<float>(sizeCss) * zoom)));
    // Weights from 600 up count as bold. The outline grows with the size but is at least 1: 16 px
    // gives 1 and 48 px gives 2.
    f.outline = weight >= 600 ? std::max(1, static_cast<int>(std::lround(f.px / 30.f))) : 0;
    f.underline = (decoration & litehtml::font_decoration_underline) != 0;
    f.lineThrough = (decoration & litehtml::font_decoration_linethrough) != 0;
    TTF_Font* ttf = fonts.At(f.px);
    // Estimates for when no font opens at this size: 20 px gives ascent 16, descent 4 and x-height
    // 10.
    int height = f.px, ascent = f.px * 4 / 5, descent = f.px / 5, xh = f.px / 2;
    if (ttf) {
      height = TTF_FontHeight(ttf);
      ascent = TTF_FontAscent(ttf);
      // SDL_ttf reports the descent as a negative distance below the baseline; litehtml wants it
      // positive.
      descent = -TTF_FontDescent(ttf);
      int minx, maxx, miny, maxy, adv;
      if (TTF_GlyphMetrics32(ttf, 'x', &minx, &maxx, &miny, &maxy, &adv) == 0) xh = maxy;
    }
    f.ascent = ascent;
    if (fm) {
      fm->height = std::max(1, static_cast<int>(std::lround(height / zoom)));
      fm->ascent = static_cast<int>(std::lround(ascent / zoom));
      fm->descent = static_cast<int>(std::lround(descent / zoom));
      fm->x_height = std::max(1, static_cast<int>(std::lround(xh / zoom)));
      // Asks litehtml to draw the spaces as well, so an underline or strike runs unbroken between
      // words.
      fm->draw_spaces = f.underline || f.lineThrough;
    }
    fontTable.push_back(f);
    // The size after the push is the new index plus one, which FontOf undoes.
    return fontTable.size();
  }
  // Nothing is freed per font: handles are positions in fontTable, so removing one entry would
  // shift the others. Load clears the table as a whole.
  void delete_font(litehtml::uint_ptr) override {}
  // Gives null for handle 0 or one out of range. The pointer holds only until the next
  // create_font, which may move the table.
  const FontInfo* FontOf(litehtml::uint_ptr h) const {
    return h >= 1 && h <= fontTable.size() ? &fontTable[h - 1] : nullptr;
  }
  int WidthLogical(const char* text, const FontInfo& f) {
    int w = 0, h = 0;
    fonts.Measure(text, f.px, w, h);
    bool blank = true;
    for (const char* p = text; *p && blank; ++p) blank = std::isspace(static_cast<unsigned char>(*p)) != 0;
    // The outline adds its width on both sides of the glyphs.
    return blank ? w : w + 2 * f.outline;  // a space draws no outline, so bold words keep their spacing
  }
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override {
    const FontInfo* f = FontOf(hFont);
    if (!f || !text) return 0;
    // Rounds up so the box is never narrower than the text: 10.2 CSS px becomes 11.
    return static_cast<int>(std::ceil(WidthLogical(text, *f) / zoom));
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                 const litehtml::position& pos) override {
    const FontInfo* f = FontOf(hFont);
    if (!f || !text || !*text) return;
    Color c = ToColor(color);
    Rect r = ToRect(pos, zoom);
    bool blank = true;
    for (const char* p = text; *p; ++p)
      if (!std::isspace(static_cast<unsigned char>(*p))) blank = false;
    // Blank text records no glyphs but still reaches the line drawing below, which keeps
    // underlines whole across spaces.
    if (!blank) {
      ops.push_back({DrawKind::Text, static_cast<uint32_t>(texts.size()), Clip()});
      // Moved right by the outline, so the extra width from WidthLogical is shared evenly between
      // the two sides.
      texts.push_back({text, static_cast<float>(f->px), c, {r.x + f->outline, r.y}, static_cast<float>(f->outline)});
    }
    if (f->underline || f->lineThrough) {
      float w = static_cast<float>(WidthLogical(text, *f));
      // A fourteenth of the font size, at least 1: 16 px gives a line of 1 and 28 px one of 2.
      float thick = std::max(1.f, std::round(f->px / 14.f));
      // r.y plus the ascent is the baseline; the line starts one thickness below it.
      if (f->underline) AddQuadRec({r.x, r.y + f->ascent + thick, w, thick}, c);
      if (f->lineThrough) AddQuadRec({r.x, r.y + f->ascent * 0.65f, w, thick}, c);
    }
  }
  // Integer arithmetic from left to right, truncated: 12 pt gives 16 px and 10 pt gives 13.
  // Dividing 96 by 72 first would make the factor 1.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  // Matches the font size the master stylesheet sets on html.
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "DejaVu Sans"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& m) override {
    Rect r = ToRect(m.pos, zoom);
    Color c = ToColor(m.color);
    if (m.marker_type == litehtml::list_style_type_none) return;
    float d = std::min(r.w, r.h);
    // The largest square that fits the marker box, centred in it.
    Rect dot{r.x + (r.w - d) * 0.5f, r.y + (r.h - d) * 0.5f, d, d};
    if (m.marker_type == litehtml::list_style_type_square) {
      AddQuadRec(dot, c);
      return;
    }
    Radii rad;
    // A radius of half the side makes the four arcs meet, so the outline is a circle.
    for (float& v : rad.r) v = d * 0.5f;
    Vector2 pts[kPerimeterPoints];
    Perimeter(dot, rad, pts);
    AddFan(pts, kPerimeterPoints, c);
  }
  // Requests and lookups both go through here, so a picture is looked up under the same address it
  // was requested by.
  std::string ImageUrl(const litehtml::tchar_t* src) const { return Resolve(base, src ? src : ""); }
  // Only asks for the picture. Until find knows it, get_image_size reports 0x0, and a later
  // Relayout picks up the real size.
  void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) override {
    if (!src || !*src || !images.request) return;
    images.request(ImageUrl(src));
  }
  void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = sz.height = 0;
    if (!src || !images.find) return;
    int w = 0, h = 0;
    if (images.find(ImageUrl(src), w, h)) {
      sz.width = w;
      sz.height = h;
    }
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
    Rect clipBox = ToRect(bg.clip_box, zoom);
    Color c = ToColor(bg.color);
    if (c.a > 0 && bg.image.empty()) {
      Radii rad = ToRadii(bg.border_radius, ToRect(bg.border_box, zoom), zoom);
      if (rad.Any()) {
        Vector2 pts[kPerimeterPoints];
        Perimeter(ToRect(bg.border_box, zoom), rad, pts);
        // The rounded box is the border box; the colour fills what the clip box leaves of it.
        clips.push_back(clipBox);
        // Pushed after the rectangle is stored, so the size equals its index plus one. The pop
        // after AddFan must stay paired with this, or later ops would take this clip.
        clipStack.push_back(static_cast<uint32_t>(clips.size()));
        AddFan(pts, kPerimeterPoints, c);
        clipStack.pop_back();
      } else {
        AddQuadRec(clipBox, c);
      }
    }
    if (bg.image.empty() || !images.find) return;
    int w = 0, h = 0;
    Sprite s = images.find(ImageUrl(bg.image.c_str()), w, h);
    // The picture may not be there yet. The size test also protects the divisions by the tile's
    // width and height below.
    if (!s || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
    Rect img{bg.position_x * zoom, bg.position_y * zoom, bg.image_size.width * zoom,
             bg.image_size.height * zoom};
    clips.push_back(clipBox);
    clipStack.push_back(static_cast<uint32_t>(clips.size()));
    const bool rx = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool ry = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    float x0 = img.x, y0 = img.y;
    // Moves the start by whole tiles to the last one beginning at or before the clip's left edge.
    // With tiles 20 wide and the clip at 0, a picture at 30 starts at -10, and one at -50 skips
    // ahead to -10 too.
    if (rx) x0 -= std::ceil((img.x - clipBox.x) / img.w) * img.w;
    if (ry) y0 -= std::ceil((img.y - clipBox.y) / img.h) * img.h;
    int tiles = 0;
    for (float y = y0; y < clipBox.y + clipBox.h && tiles < 256; y += img.h) {
      for (float x = x0; x < clipBox.x + clipBox.w && tiles < 256; x += img.w, ++tiles) {
        AddQuadRec({x, y, img.w, img.h}, Color::White(), s.texture, s.source);
        // Without horizontal repeat a row holds a single tile; the check after this loop does the
        // same for rows.
        if (!rx) break;
      }
      if (!ry) break;
    }
    clipStack.pop_back();
  }
  void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& drawPos, bool) override {
    Rect box = ToRect(drawPos, zoom);
    auto shown = [](const litehtml::border& e) {
      return e.width > 0 && e.style != litehtml::border_style_none && e.style != litehtml::border_style_hidden;
    };
    Radii rad = ToRadii(b.radius, box, zoom);
    const bool same = b.left.width == b.top.width && b.right.width == b.top.width && b.bottom.width == b.top.width &&
                      b.left.style == b.top.style && b.right.style == b.top.style && b.bottom.style == b.top.style;
    // A rounded border is drawn as one ring, which needs the same width and style on all four
    // sides. Otherwise each visible side becomes a straight bar.
    if (rad.Any() && same && shown(b.top)) {
      float w = b.top.width * zoom;
      Radii in;
      // The inner corner shares the outer one's centre, so its radius shrinks by the border width:
      // 8 with a border of 3 leaves 5. Once the border is as wide as the radius, the inner corner
      // is square.
      for (int i = 0; i < 4; ++i) in.r[i] = std::max(0.f, rad.r[i] - w);
      Vector2 outer[kPerimeterPoints], inner[kPerimeterPoints];
      Perimeter(box, rad, outer);
      // A border thicker than half the box would give the hole a negative size; it is held at 0.
      Perimeter({box.x + w, box.y + w, std::max(0.f, box.w - 2 * w), std::max(0.f, box.h - 2 * w)}, in, inner);
      AddRing(outer, inner, kPerimeterPoints, ToColor(b.top.color));
      return;
    }
    // The bars run the full length of their sides and so overlap in the corners, where the left
    // and right ones are painted last.
    if (shown(b.top)) AddQuadRec({box.x, box.y, box.w, b.top.width * zoom}, ToColor(b.top.color));
    if (shown(b.bottom))
      AddQuadRec({box.x, box.y + box.h - b.bottom.width * zoom, box.w, b.bottom.width * zoom},
                 ToColor(b.bottom.color));
    if (shown(b.left)) AddQuadRec({box.x, box.y, b.left.width * zoom, box.h}, ToColor(b.left.color));
    if (shown(b.right))
      AddQuadRec({box.x + box.w - b.right.width * zoom, box.y, b.right.width * zoom, box.h},
                 ToColor(b.right.color));
  }
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t* baseUrl) override {
    // Resolved against the page's own address, so a relative base works. An empty one leaves base
    // as it was.
    if (baseUrl && *baseUrl) base = Resolve(url, baseUrl);
  }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t* href, const litehtml::element::ptr&) override {
    // Kept as written in the page, not resolved against base.
    if (href) clicked = std::string(href);
  }
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    // ASCII only: the ad pages are short and the cost of full Unicode case mapping is not worth it.
    bool start = true;
    for (char& ch : text) {
      unsigned char c = static_cast<unsigned char>(ch);
      if (tt == litehtml::text_transform_uppercase) ch = static_cast<char>(std::toupper(c));
      else if (tt == litehtml::text_transform_lowercase) ch = static_cast<char>(std::tolower(c));
      else if (tt == litehtml::text_transform_capitalize && start) ch = static_cast<char>(std::toupper(c));
      // Looks at the character before the change, so a letter after white space starts a new word:
      // "buy now" capitalized becomes "Buy Now".
      start = std::isspace(c) != 0;
    }
  }
  // Fetches nothing: the sheet text is left as litehtml passed it.
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
    Rect r = ToRect(pos, zoom);
    // An op stores a single clip number, so a nested clip is narrowed here by the one around it
    // instead of Replay walking a stack.
    if (!clipStack.empty()) r = Intersect(r, clips[clipStack.back() - 1]);
    clips.push_back(r);
    clipStack.push_back(static_cast<uint32_t>(clips.size()));
  }
  void del_clip() override {
    // Takes the clip out of force only; its rectangle must stay in clips for the ops that name it.
    if (!clipStack.empty()) clipStack.pop_back();
  }
  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, static_cast<int>(std::lround(size.x / zoom)), static_cast<int>(std::ceil(size.y / zoom)));
  }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>& doc) override {
    // Cells get the capped class; null tells litehtml to build its own element for any other tag.
    if (tag && (!litehtml::t_strcasecmp(tag, _t("td")) || !litehtml::t_strcasecmp(tag, _t("th"))))
      return std::make_shared<CappedCell>(doc);
    return nullptr;
  }
  void get_media_features(litehtml::media_features& m) const override {
    m.type = litehtml::media_type_screen;
    // Width and height describe the view the page is shown in and the device fields the whole
    // screen, all in CSS px, so a media rule on width follows the page's box.
    m.width = static_cast<int>(size.x / zoom);
    m.height = static_cast<int>(size.y / zoom);
    m.device_width = static_cast<int>(kScreenWidth / zoom);
    m.device_height = static_cast<int>(kScreenHeight / zoom);
    m.color = 8;
    m.monochrome = 0;
    m.color_index = 256;
    m.resolution = static_cast<int>(96 * zoom);
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }
};

Page::Page(Fonts& fonts, PageImages images) : impl_(std::make_unique<Impl>(fonts, std::move(images))) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Page::~Page() = default;

bool Page::Load(const std::string& html, const std::string& url, Vector2 size) {
  Impl& p = *impl_;
  // The old document goes first: its font handles are positions in the table cleared next.
  p.doc.reset();
  p.fontTable.clear();
  // Resize passes p.html itself, and then there is nothing to copy.
  if (&html != &p.html) p.html = html;
  p.url = p.base = url;
  p.size = size;
  // Takes the whole number of CSS px nearest to the width and stretches zoom to fit. If kCssPixel
  // were 1.5, a width of 100 would be 66.7 CSS px, rounded to 67, and zoom would become about
  // 1.493.
  p.zoom = size.x > 0 ? size.x / std::max(1.f, std::round(size.x / kCssPixel)) : kCssPixel;
  p.clicked.reset();
  if (!p.fonts.IsOpen()) {
    Log::Error("web view: no font, so the page at " + url + " cannot be laid out");
    // doc is null here, so this only empties the old recording and the refused page paints
    // nothing.
    p.Record();
    return false;
  }
  // Also checked on the fetch worker before the page comes here; this holds for every caller.
  if (std::string why = MarkupBeyondBounds(p.html); !why.empty()) {
    Log::Info("web view: page refused, " + why);
    p.Record();
    return false;
  }
  try {
    // litehtml calls back into p during parsing, for fonts, pictures and the base address, so url,
    // base, size and zoom must be set by now.
    p.doc = litehtml::document::createFromUTF8(p.html.c_str(), &p, &Context());
  } catch (const std::exception& e) {
    Log::Error("web view: the page at " + url + " could not be parsed: " + e.what());
    p.doc.reset();
  }
  if (!p.doc) {
    p.Record();
    return false;
  }
  p.Render();
  return true;
}

bool Page::Loaded() const { return impl_->doc != nullptr; }

void Page::Resize(Vector2 size) {
  // A page that failed to load is not tried again on a new size.
  if (size == impl_->size || !impl_->doc) return;
  // Parsed again: fonts are sized for the zoom, which follows the width.
  Load(impl_->html, impl_->url, size);
}

// Lays out and records again from the parsed document, for when an answer of the container has
// changed, such as a picture's size. Does nothing when no page is loaded.
void Page::Relayout() { impl_->Render(); }

// Reads only the recording and changes nothing in the page, so one recording can be drawn many
// times at other places and alphas.
void Page::Replay(DrawList& out, Vector2 origin, const Rect& clip, float alpha) const {
  const Impl& p = *impl_;
  if (clip.Empty() || alpha <= 0) return;
  for (const Impl::Op& op : p.ops) {
    Rect c = clip;
    if (op.clip) {
      const Rect& own = p.clips[op.clip - 1];
      // Recorded clips are relative to the page and must move with it before they meet the
      // caller's clip.
      c = Intersect(c, {own.x + origin.x, own.y + origin.y, own.w, own.h});
      if (c.Empty()) continue;
    }
    // Set for each op drawn and not put back at the end: out keeps the last clip after the return.
    out.SetClip(c);
    switch (op.kind) {
      case DrawKind::Quad: {
        const Impl::RecQuad& r = p.quads[op.index];
        QuadCommand q;
        // The draw list places a quad by its centre, while the recording keeps the top-left
        // corner.
        q.centre = {origin.x + r.r.x + r.r.w * 0.5f, origin.y + r.r.y + r.r.h * 0.5f};
        q.size = {r.r.w, r.r.h};
        q.color = {r.color.r, r.color.g, r.color.b, r.color.a * alpha};
        q.texture = r.texture;
        q.source = r.source;
        out.AddQuad(DrawLayer::Screen, q);
        break;
      }
      case DrawKind::Text: {
        const Impl::RecText& r = p.texts[op.index];
        TextCommand t;
        t.text = r.text;
        t.fontSize = r.px;
        t.color = {r.color.r, r.color.g, r.color.b, r.color.a * alpha};
        // A rectangle without size, used as an anchor point: with left and top alignment the text
        // starts there.
        t.rect = {origin.x + r.at.x, origin.y + r.at.y, 0, 0};
        t.hAlign = HAlign::Left;
        t.vAlign = VAlign::Top;
        t.outline = r.outline;
        // An outline in the text's own colour thickens the glyphs, which is how bold is shown.
        t.outlineColor = t.color;
        out.AddText(DrawLayer::Screen, t);
        break;
      }
      case DrawKind::Mesh: {
        const Impl::RecMesh& m = p.meshes[op.index];
        MeshVertex* v = nullptr;
        uint32_t* ix = nullptr;
        out.AddMesh(DrawLayer::Screen, kNoTexture, m.vertexCount, m.indexCount, &v, &ix);
        for (uint32_t i = 0; i < m.vertexCount; ++i) {
          const MeshVertex& s = p.verts[m.firstVertex + i];
          v[i].position = {s.position.x + origin.x, s.position.y + origin.y};
          v[i].color = {s.color.r, s.color.g, s.color.b, s.color.a * alpha};
        }
        // Copied unchanged, since they already count from the mesh's first vertex.
        for (uint32_t i = 0; i < m.indexCount; ++i) ix[i] = p.idx[m.firstIndex + i];
        break;
      }
    }
  }
}

void Page::PointerDown(Vector2 at) {
  Impl& p = *impl_;
  if (!p.doc) return;
  litehtml::position::vector boxes;
  // From logical px relative to the page to CSS px. The same point is passed twice below, as
  // document and as client position, because the page is not scrolled inside its view.
  int x = static_cast<int>(at.x / p.zoom), y = static_cast<int>(at.y / p.zoom);
  p.clicked.reset();
  // A press can change styles, such as those of an active link; only then is the page laid out and
  // recorded again.
  if (p.doc->on_lbutton_down(x, y, x, y, boxes)) p.Render();
}

std::optional<std::string> Page::PointerUp(Vector2 at) {
  Impl& p = *impl_;
  if (!p.doc) return std::nullopt;
  litehtml::position::vector boxes;
  int x = static_cast<int>(at.x / p.zoom), y = static_cast<int>(at.y / p.zoom);
  // Drops any earlier target, so the result can only come from this release.
  p.clicked.reset();
  bool redraw = p.doc->on_lbutton_up(x, y, x, y, boxes);
  std::optional<std::string> href = std::move(p.clicked);
  // A moved-from optional still holds a value, so it has to be reset explicitly.
  p.clicked.reset();
  if (redraw && p.doc) p.Render();
  return href;
}

// Returns the first meta refresh that names an address, or nothing. For "5; url='next.html'" it
// gives 5 seconds and next.html, as written and not resolved.
std::optional<Page::Refresh> Page::MetaRefresh() const {
  const Impl& p = *impl_;
  if (!p.doc || !p.doc->root()) return std::nullopt;
  for (const auto& el : p.doc->root()->select_all(std::string("meta"))) {
    const char* equiv = el->get_attr("http-equiv");
    const char* content = el->get_attr("content");
    if (!equiv || !content) continue;
    std::string e(equiv);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e != "refresh") continue;
    std::string_view s(content);
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t numStart = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
    Refresh r;
    // Without a leading number, seconds keeps the default of Refresh.
    if (i > numStart) r.seconds = std::strtof(std::string(s.substr(numStart, i - numStart)).c_str(), nullptr);
    while (i < s.size() && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == ';' || s[i] == ',')) ++i;
    std::string_view rest = s.substr(i);
    if (rest.size() >= 3 && std::tolower(static_cast<unsigned char>(rest[0])) == 'u' &&
        std::tolower(static_cast<unsigned char>(rest[1])) == 'r' && std::tolower(static_cast<unsigned char>(rest[2])) == 'l') {
      size_t j = 3;
      while (j < rest.size() && std::isspace(static_cast<unsigned char>(rest[j]))) ++j;
      // The prefix is dropped only when an equals sign follows, so an address that merely begins
      // with "url" stays whole.
      if (j < rest.size() && rest[j] == '=') rest = rest.substr(j + 1);
    }
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    if (rest.size() >= 2 && (rest.front() == '\'' || rest.front() == '"') && rest.back() == rest.front())
      rest = rest.substr(1, rest.size() - 2);
    r.url = std::string(rest);
    if (r.url.empty()) continue;  // a plain reload: not followed
    return r;
  }
  return std::nullopt;
}

const std::string& Page::BaseUrl() const { return impl_->base; }

// In paint order, one entry per recorded run of text, blank runs left out. Runs outside the view
// are included, as Record covers the whole document.
std::vector<std::string> Page::PaintedTexts() const {
  std::vector<std::string> out;
  for (const auto& t : impl_->texts) out.push_back(t.text);
  return out;
}
// Counts tiles, straight border bars, underlines and strikes along with backgrounds; rounded
// shapes are meshes and are not counted.
size_t Page::QuadCount() const { return impl_->quads.size(); }
size_t Page::TextCount() const { return impl_->texts.size(); }

}  // namespace ff::host::web
