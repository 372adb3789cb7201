#pragma once
// One laid-out HTML page: litehtml over the host's fonts, painted once into a recorded list of
// quads, texts and rounded-rectangle meshes, then replayed into each frame's draw list at the
// view's place. Layout happens at load, at a resize and when an image arrives, never per frame.
//
// The page is laid out in CSS pixels, each kCssPixel logical px wide (a 411-dp-wide phone
// shows the 1080-px screen, so a page written for a 320x50 placement fills about 830x130 px).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw.h"

namespace ff::host {
class Fonts;
}

namespace ff::host::web {

constexpr float kCssPixel = 2.625f;

/// Where a page gets its pictures: Request starts loading one (an absolute address; repeated
/// requests of one address are the loader's to merge), Find gives it once it is there.
struct PageImages {
  std::function<void(const std::string& url)> request;
  std::function<Sprite(const std::string& url, int& w, int& h)> find;  // empty sprite: not there
};

class Page {
 public:
  /// fonts must outlive the page.
  Page(Fonts& fonts, PageImages images);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  /// Parses html (UTF-8) as the page at url and lays it out in size (logical px). False, with
  /// a log line, when nothing could be made of it.
  bool Load(const std::string& html, const std::string& url, Vector2 size);
  bool Loaded() const;
  /// Lays the page out again when size (logical px) differs from the last one.
  void Resize(Vector2 size);
  /// An image arrived: lay out and paint again.
  void Relayout();

  /// Adds the recorded page with its top-left at origin, every command clipped to clip (and the
  /// page's own clips inside it), colours' alpha times alpha. Allocation-free once the draw list
  /// is warm.
  void Replay(DrawList& out, Vector2 origin, const Rect& clip, float alpha) const;

  /// A press and a release at points relative to the page's top-left (logical px): the href of
  /// the link they clicked, as written in the page (resolve it with BaseUrl), or nullopt.
  void PointerDown(Vector2 at);
  std::optional<std::string> PointerUp(Vector2 at);

  /// <meta http-equiv="refresh" content="N;url=...">: the delay and the address as written.
  struct Refresh {
    float seconds = 0;
    std::string url;
  };
  std::optional<Refresh> MetaRefresh() const;

  /// The page's address, or its <base href> when it has one.
  const std::string& BaseUrl() const;
  /// The texts painted, in painting order (tests and the log).
  std::vector<std::string> PaintedTexts() const;
  /// The recorded commands (tests): how many of each.
  size_t QuadCount() const;
  size_t TextCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The stylesheet every page starts from (litehtml ships none).
const char* MasterCss();

}  // namespace ff::host::web
