#pragma once
// A web page shown over a screen rectangle: the house-ad panel's view. The host implements it
// (fetch off the main thread, layout, painting, taps); the game only creates one, points it at a
// URL and listens. Every callback runs on the main thread, inside a frame.
//
// Without a backend (unit tests, a host that has none) Create gives a view that loads nothing,
// never reports a finished page and logs its first load once; tests plug in a backend of their
// own to script page results and messages.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/draw.h"

namespace ff {

class GameObject;

/// A navigation to a registered scheme, e.g. "vexo://landing-page?url=...". Argument values are
/// given as they stand in the URL (still percent-escaped); a name without "=" maps to "".
struct WebMessage {
  std::string scheme;
  std::string path;
  std::map<std::string, std::string> args;
};

class WebView {
 public:
  virtual ~WebView() = default;
  /// The rectangle the page is laid out in and painted into, in logical screen px.
  virtual void SetFrame(const Rect& screenRect) = 0;
  /// Starts loading url (http or https); a load in flight is abandoned (its result is dropped).
  /// The page-finished handler reports the HTTP status, or 0 when no answer came (no server,
  /// refused, timed out, bad address): a failure is never a 200.
  virtual void Load(const std::string& url) = 0;
  /// Navigations to scheme (from a tapped link or the page itself) become messages.
  virtual void RegisterScheme(const std::string& scheme) = 0;
  /// One handler each: setting one replaces the last.
  virtual void SetPageFinished(std::function<void(int status)> handler) = 0;
  virtual void SetMessageHandler(std::function<void(const WebMessage&)> handler) = 0;
  /// While on, a tap on an ordinary link opens it with System::OpenURL instead of in the view.
  virtual void SetOpenLinksExternally(bool on) = 0;
  /// Fades the view in or out over seconds (0: at once). A hidden view paints nothing and
  /// takes no pointer.
  virtual void Show(float seconds) = 0;
  virtual void Hide(float seconds) = 0;
  /// True from Show until Hide (also while fading in).
  virtual bool Visible() const = 0;
};

class WebViewBackend {
 public:
  virtual ~WebViewBackend() = default;
  /// A view that paints as part of holder's UI subtree (so views and popups above it cover it)
  /// and lives no longer than holder. Main thread.
  virtual std::unique_ptr<WebView> Create(GameObject& holder) = 0;
};

class WebViews {
 public:
  /// From the current backend, or the inert view when there is none. Main thread.
  static std::unique_ptr<WebView> Create(GameObject& holder);
  /// Not owned; must outlive its use, until SetBackend(nullptr).
  static void SetBackend(WebViewBackend* backend);
  static WebViewBackend* Backend();
};

}  // namespace ff
