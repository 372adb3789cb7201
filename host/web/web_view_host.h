#pragma once
// The host's web view (platform/web_view.h): pages fetched over HTTP(S) on worker threads, laid
// out by litehtml over the host's fonts and painted into the draw list at the holder's place in
// the UI tree; taps on links become scheme messages, external opens or new loads.
//
// No JavaScript: besides a tapped link, a page can navigate by itself only through
// <meta http-equiv="refresh" content="N;url=...">, which is followed N seconds after the page
// finished (to a registered scheme it becomes a message, like a tap).
#include <memory>

#include "host/web/fetcher.h"
#include "platform/web_view.h"

namespace ff::host {
class Fonts;
}

namespace ff::host::web {

class WebBackend final : public WebViewBackend {
 public:
  /// Opens the host's font (for layout) and starts the fetch workers.
  explicit WebBackend(FetchOptions options = {});
  /// Stops the workers; results still on their way are dropped. Destroy the views first (the
  /// hosts keep the backend alive longer than the session and its world).
  ~WebBackend() override;

  /// Adds the view's surface to holder (a CustomGraphic: it paints there and, while shown, takes
  /// the taps over the view's frame, or holder's rectangle until a frame is set). Main thread,
  /// inside a world.
  std::unique_ptr<WebView> Create(GameObject& holder) override;

  Fonts& fonts();
  Fetcher& fetcher();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// A WebBackend plugged into WebViews for as long as it lives; the hosts make one before their
/// session and drop it after.
class ScopedWebBackend {
 public:
  explicit ScopedWebBackend(FetchOptions options = {});
  ~ScopedWebBackend();
  ScopedWebBackend(const ScopedWebBackend&) = delete;
  ScopedWebBackend& operator=(const ScopedWebBackend&) = delete;
  WebBackend& backend() { return backend_; }

 private:
  WebBackend backend_;
};

}  // namespace ff::host::web
