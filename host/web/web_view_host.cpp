#include "host/web/web_view_host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "host/text.h"
#include "host/web/image_header.h"
#include "host/web/markup_bounds.h"
#include "host/web/page.h"
#include "host/web/url.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/system.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace ff::host::web {
namespace {

// A picture is read only when its header declares at most this: a house ad's art is a few
// hundred px a side, and each picture is held three times while it is converted (16 MB apiece
// at the budget).
constexpr int kMaxImageSide = 4096;
constexpr long long kMaxImagePixels = 2048LL * 2048;
// A page that keeps refreshing itself (to itself or in a ring) is stopped after this many
// navigations in a row that no tap or load of the game started.
constexpr int kMaxSelfNavigations = 8;

std::mutex& DecodeMutex() {
  static std::mutex m;
  return m;
}

struct Decoded {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
};

// Worker thread. SDL_image's decoders are taken one at a time.
bool DecodeImage(const std::string& body, Decoded& out, std::string& error) {
  // The decoders allocate the declared picture before they read a pixel: the header decides.
  error = ImageBeyondBounds(ReadImageHeader(body), kMaxImageSide, kMaxImagePixels);
  if (!error.empty()) return false;
  std::lock_guard<std::mutex> lock(DecodeMutex());
  SDL_RWops* rw = SDL_RWFromConstMem(body.data(), static_cast<int>(body.size()));
  SDL_Surface* s = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!s) {
    error = IMG_GetError();
    return false;
  }
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!c) {
    error = SDL_GetError();
    return false;
  }
  bool ok = c->w > 0 && c->h > 0 && c->w <= kMaxImageSide && c->h <= kMaxImageSide &&
            static_cast<long long>(c->w) * c->h <= kMaxImagePixels;
  if (ok) {
    out.w = c->w;
    out.h = c->h;
    out.rgba.resize(static_cast<size_t>(c->w) * c->h * 4);
    for (int y = 0; y < c->h; ++y)
      std::copy_n(static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                  static_cast<size_t>(c->w) * 4, out.rgba.data() + static_cast<size_t>(y) * c->w * 4);
  } else {
    error = "image of " + std::to_string(c->w) + "x" + std::to_string(c->h) + " px is too large";
  }
  SDL_FreeSurface(c);
  return ok;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An address for the log: its query (the ad request carries the device's ids) is left out.
std::string Short(const std::string& url) {
  size_t q = url.find('?');
  std::string out = url.substr(0, std::min<size_t>(q, 160));
  if (q != std::string::npos) out += "?(" + std::to_string(url.size() - q - 1) + " bytes of query)";
  else if (url.size() > 160) out += "...";
  return out;
}

class Surface;

// What a view is, shared by the game's handle and the surface on the holder. Main thread only;
// workers reach it only through posts that carry the load's serial number.
struct Core : std::enable_shared_from_this<Core> {
  Fonts& fonts;
  Fetcher& fetcher;
  MainThreadPoster poster;
  Ref<Surface> surface;
  bool closed = false;

  Rect frame{};
  bool frameSet = false;
  std::unique_ptr<Page> page;
  std::string url;  // the page's address after redirects
  std::set<std::string> schemes;
  std::function<void(int)> pageFinished;
  std::function<void(const WebMessage&)> onMessage;
  bool external = false;

  bool visible = false;
  float alpha = 0, fadeRate = 0;

  uint64_t serial = 0;
  std::shared_ptr<std::atomic<bool>> cancel;
  struct Image {
    bool ready = false;
    TextureId texture = kNoTexture;
    int w = 0, h = 0;
  };
  std::map<std::string, Image> images;
  // Pictures that arrived since the last frame: the page is laid out again once for all of them.
  bool relayoutPending = false;
  bool refreshPending = false;
  double refreshDue = 0;
  std::string refreshUrl;
  int selfNavigations = 0;
  double clock = 0;
  bool pressed = false;

  Core(Fonts& f, Fetcher& fe) : fonts(f), fetcher(fe) {}

  Rect Frame(const Rect& holderRect) const { return frameSet ? frame : holderRect; }
  // The frame, or the holder's rectangle when the game set none.
  Rect CurrentFrame() const;

  void Load(const std::string& address, bool bySelf) {
    selfNavigations = bySelf ? selfNavigations + 1 : 0;
    ++serial;
    if (cancel) cancel->store(true);
    cancel = std::make_shared<std::atomic<bool>>(false);
    refreshPending = false;
    pressed = false;
    for (auto it = images.begin(); it != images.end();) it = it->second.ready ? std::next(it) : images.erase(it);
    const uint64_t mine = serial;
    std::weak_ptr<Core> weak = weak_from_this();
    if (!ParseHttpUrl(address)) {
      FetchResult none;
      none.url = address;
      none.error = "not an http or https address";
      poster([weak, mine, none] {
        if (auto c = weak.lock()) c->Finished(mine, none);
      });
      return;
    }
    Log::Info("web view: load " + Short(address));
    MainThreadPoster post = poster;
    fetcher.Submit(address, cancel, [weak, mine, post](FetchResult&& r) {
      // A page litehtml could not build in a frame's time (or at all) is no answer, as a failed
      // load is; checked here, off the frame.
      if (r.status != 0 && r.contentType == "text/html") {
        if (std::string why = MarkupBeyondBounds(r.body); !why.empty()) {
          r.status = 0;
          r.body.clear();
          r.error = "page refused, " + why;
        }
      }
      post([weak, mine, r = std::move(r)]() mutable {
        if (auto c = weak.lock()) c->Finished(mine, std::move(r));
      });
    });
  }

  void Finished(uint64_t mine, FetchResult r) {
    if (mine != serial || closed) return;  // a newer load took over
    if (r.status == 0) Log::Info("web view: no answer from " + Short(r.url) + " (" + r.error + ")");
    else Log::Info("web view: " + std::to_string(r.status) + " from " + Short(r.url));
    url = r.url;
    if (r.status != 0 && r.contentType == "text/html") {
      if (!page) page = std::make_unique<Page>(fonts, Images());
      Rect f = CurrentFrame();
      page->Load(r.body, r.url, {f.w, f.h});
    } else {
      if (r.status != 0 && !r.contentType.empty())
        Log::Info("web view: not shown, the answer is " + r.contentType + ", not text/html");
      page.reset();
    }
    if (page && page->Loaded()) {
      if (auto refresh = page->MetaRefresh()) {
        refreshPending = true;
        refreshDue = clock + std::max(0.f, refresh->seconds);
        refreshUrl = refresh->url;
      }
    }
    if (pageFinished) {
      auto keep = shared_from_this();  // the handler may drop the view
      auto handler = pageFinished;
      handler(r.status);
    }
  }

  PageImages Images() {
    std::weak_ptr<Core> weak = weak_from_this();
    PageImages im;
    im.request = [weak](const std::string& u) {
      if (auto c = weak.lock()) c->RequestImage(u);
    };
    im.find = [weak](const std::string& u, int& w, int& h) -> Sprite {
      auto c = weak.lock();
      if (!c) return {};
      auto it = c->images.find(u);
      if (it == c->images.end() || !it->second.ready) return {};
      w = it->second.w;
      h = it->second.h;
      return {it->second.texture, {0, 0, static_cast<float>(w), static_cast<float>(h)}};
    };
    return im;
  }

  void RequestImage(const std::string& u) {
    if (images.count(u)) return;
    images[u] = {};
    if (!ParseHttpUrl(u)) {
      Log::Info("web view: image not loaded (not an http or https address): " + Short(u));
      return;
    }
    const uint64_t mine = serial;
    std::weak_ptr<Core> weak = weak_from_this();
    MainThreadPoster post = poster;
    fetcher.Submit(u, cancel, [weak, mine, post, u](FetchResult&& r) {
      auto d = std::make_shared<Decoded>();
      std::string error = r.error;
      bool ok = r.status == 200 && DecodeImage(r.body, *d, error);
      if (r.status != 200 && r.status != 0) error = "status " + std::to_string(r.status);
      post([weak, mine, u, ok, d, error] {
        auto c = weak.lock();
        if (!c || c->closed || mine != c->serial) return;
        if (!ok) {
          Log::Info("web view: image " + Short(u) + " not shown: " + error);
          return;
        }
        TextureId id = CreateTexture("web:" + u, d->w, d->h, d->rgba.data());
        if (id == kNoTexture) return;
        c->images[u] = {true, id, d->w, d->h};
        c->relayoutPending = true;
      });
    });
  }

  void Navigate(const std::string& href, bool tapped) {
    if (href.empty() || href[0] == '#') return;  // a jump inside the page: nothing to scroll here
    std::string scheme = SchemeOf(href);
    if (!scheme.empty() && schemes.count(scheme)) {
      if (onMessage) {
        auto keep = shared_from_this();
        auto handler = onMessage;
        handler(MessageOf(href));
      }
      return;
    }
    std::string target = Resolve(page ? page->BaseUrl() : url, href);
    if (!ParseHttpUrl(target)) {
      Log::Info("web view: link not followed (" + (scheme.empty() ? std::string("no scheme") : scheme) + "): " + Short(href));
      return;
    }
    if (tapped && external) {
      System::OpenURL(target);
      return;
    }
    if (!tapped && selfNavigations >= kMaxSelfNavigations) {
      Log::Info("web view: the page keeps navigating by itself; stopped at " + Short(target));
      return;
    }
    Load(target, !tapped);
  }

  void Tick(float dt) {
    clock += dt;
    if (relayoutPending) {
      relayoutPending = false;
      if (page) page->Relayout();
    }
    if (alpha != (visible ? 1.f : 0.f)) {
      float step = fadeRate > 0 ? dt * fadeRate : 1.f;
      alpha = visible ? std::min(1.f, alpha + step) : std::max(0.f, alpha - step);
    }
    if (refreshPending && clock >= refreshDue) {
      refreshPending = false;
      Navigate(refreshUrl, false);
    }
  }

  void Fade(bool show, float seconds) {
    visible = show;
    if (seconds <= 0) {
      alpha = show ? 1.f : 0.f;
      fadeRate = 0;
    } else {
      fadeRate = 1.f / seconds;
    }
    if (!show) pressed = false;
  }

  void Paint(DrawList& out, const Rect& holderRect, float parentAlpha) {
    if (closed || alpha <= 0 || parentAlpha <= 0 || !page || !page->Loaded()) return;
    Rect f = Frame(holderRect);
    if (f.Empty()) return;
    page->Resize({f.w, f.h});
    Rect clip = f;
    if (const Rect* outer = out.CurrentClip()) clip = Intersect(clip, *outer);
    if (clip.Empty()) return;
    const float a = alpha * parentAlpha;
    // The page's canvas is white, as in a browser, unless the page paints its own background.
    out.SetClip(clip);
    QuadCommand q;
    q.centre = f.Centre();
    q.size = {f.w, f.h};
    q.color = {1, 1, 1, a};
    out.AddQuad(DrawLayer::Screen, q);
    page->Replay(out, {f.x, f.y}, clip, a);
  }

  bool TakesPointer() const { return !closed && visible && page && page->Loaded(); }
};

// On the holder: paints the page and takes the taps over the view's frame while shown, so the
// game under the view does not get them too.
class Surface final : public CustomGraphic,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
 public:
  std::shared_ptr<Core> core;

  // Whether it catches the pointer is Catches' answer, at once after a Show or Hide.
  void Update() override {
    if (core) core->Tick(Time::unscaledDeltaTime());
  }
  void Paint(DrawList& out, const Rect& screenRect, float alpha) override {
    if (core) core->Paint(out, screenRect, alpha);
  }
  // Over the view's frame, which the game may set apart from the holder's rectangle.
  bool Catches(Vector2 screen, const Rect& screenRect) const override {
    return core && core->TakesPointer() && core->Frame(screenRect).Contains(screen);
  }
  void OnPointerDown(PointerEventData& e) override {
    if (!core || !core->TakesPointer()) return;
    Rect f = core->Frame(holderRect());
    core->pressed = f.Contains(e.position);
    if (core->pressed) core->page->PointerDown({e.position.x - f.x, e.position.y - f.y});
  }
  // Taken so the click stops here instead of reaching a button above the holder.
  void OnPointerClick(PointerEventData&) override {}
  void OnPointerUp(PointerEventData& e) override {
    if (!core || !core->pressed || !core->TakesPointer()) return;
    core->pressed = false;
    Rect f = core->Frame(holderRect());
    auto keep = core;
    if (auto href = keep->page->PointerUp({e.position.x - f.x, e.position.y - f.y})) keep->Navigate(*href, true);
  }

 private:
  Rect holderRect() const {
    auto* rt = gameObject()->GetComponent<RectTransform>();
    return rt ? rt->ScreenRect() : Rect{};
  }
};

Rect Core::CurrentFrame() const {
  if (frameSet) return frame;
  Surface* s = surface.Get();
  auto* rt = s ? s->gameObject()->GetComponent<RectTransform>() : nullptr;
  return rt ? rt->ScreenRect() : Rect{};
}

class HostWebView final : public WebView {
 public:
  explicit HostWebView(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  ~HostWebView() override {
    core_->closed = true;
    if (core_->cancel) core_->cancel->store(true);
    core_->page.reset();  // the surface stays on its holder, painting nothing and catching nothing
  }
  void SetFrame(const Rect& r) override {
    // The page is laid out again at its first paint at the new size: a frame that follows an
    // animating view changes every frame, and a hidden page need not be laid out at all.
    core_->frame = r;
    core_->frameSet = true;
  }
  void Load(const std::string& url) override { core_->Load(url, false); }
  void RegisterScheme(const std::string& scheme) override { core_->schemes.insert(Lower(scheme)); }
  void SetPageFinished(std::function<void(int)> h) override { core_->pageFinished = std::move(h); }
  void SetMessageHandler(std::function<void(const WebMessage&)> h) override { core_->onMessage = std::move(h); }
  void SetOpenLinksExternally(bool on) override { core_->external = on; }
  void Show(float seconds) override { core_->Fade(true, seconds); }
  void Hide(float seconds) override { core_->Fade(false, seconds); }
  bool Visible() const override { return core_->visible; }

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace

struct WebBackend::State {
  Fonts fonts;
  Fetcher fetcher;
  explicit State(FetchOptions o) : fetcher(std::move(o)) {}
};

WebBackend::WebBackend(FetchOptions options) : state_(std::make_unique<State>(std::move(options))) {
  state_->fonts.Open();  // without a font pages are not laid out; the log says so
}

WebBackend::~WebBackend() = default;

std::unique_ptr<WebView> WebBackend::Create(GameObject& holder) {
  auto core = std::make_shared<Core>(state_->fonts, state_->fetcher);
  core->poster = MainThreadPoster::Of(holder.world());
  Surface* s = holder.AddComponent<Surface>();
  s->core = core;
  core->surface = Ref<Surface>(s);
  return std::make_unique<HostWebView>(core);
}

Fonts& WebBackend::fonts() { return state_->fonts; }
Fetcher& WebBackend::fetcher() { return state_->fetcher; }

ScopedWebBackend::ScopedWebBackend(FetchOptions options) : backend_(std::move(options)) {
  WebViews::SetBackend(&backend_);
}

ScopedWebBackend::~ScopedWebBackend() {
  if (WebViews::Backend() == &backend_) WebViews::SetBackend(nullptr);
}

}  // namespace ff::host::web
