#include "platform/web_view.h"

#include "platform/log.h"

namespace ff {
namespace {

WebViewBackend*& BackendSlot() {
  static WebViewBackend* backend = nullptr;
  return backend;
}

// Stands in where no host can show pages: loads nothing and never reports a page, so a panel
// that waits for one stays empty.
class InertWebView final : public WebView {
 public:
  void SetFrame(const Rect&) override {}
  void Load(const std::string&) override {
    if (!logged_) Log::Info("web view: no web view on this host; the page is not loaded");
    logged_ = true;
  }
  void RegisterScheme(const std::string&) override {}
  void SetPageFinished(std::function<void(int)>) override {}
  void SetMessageHandler(std::function<void(const WebMessage&)>) override {}
  void SetOpenLinksExternally(bool) override {}
  void Show(float) override { visible_ = true; }
  void Hide(float) override { visible_ = false; }
  bool Visible() const override { return visible_; }

 private:
  bool logged_ = false;
  bool visible_ = false;
};

}  // namespace

std::unique_ptr<WebView> WebViews::Create(GameObject& holder) {
  if (auto* b = BackendSlot()) return b->Create(holder);
  return std::make_unique<InertWebView>();
}

void WebViews::SetBackend(WebViewBackend* backend) { BackendSlot() = backend; }
WebViewBackend* WebViews::Backend() { return BackendSlot(); }

}  // namespace ff
