#include "crosspromo/ui_ads.h"

#include "crosspromo/request.h"
#include "crosspromo/settings.h"
#include "crosspromo/vexo_manager.h"
#include "platform/log.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/view.h"

namespace VexoAds {

namespace {

constexpr const char* kScheme = "vexo";
constexpr const char* kLandingPage = "landing-page";

// "landing-page", "/landing-page" and "landing-page/" are the same path.
std::string_view Trimmed(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

void UIAds::ApplySettings(const PanelSettings& s) {
  static_cast<PanelSettings&>(*this) = s;
  settings_.MarkApplied();
}

void UIAds::Awake() {
  settings_.TakeInstalled(this, &UIAds::ApplySettings, &Settings::panel);
  InitWebView();
  ownerView_ = ff::Ref<ff::View>(gameObject()->GetComponentInParent<ff::View>());
  // The picture only marks the rectangle on the authored screen.
  if (auto* placeholder = gameObject()->GetComponent<ff::UIImage>()) gameObject()->world().Destroy(placeholder);
  BindOperation("LoadAd", [this] { LoadAd(); });
  BindOperation("ShowAd", [this] { ShowAd(); });
  BindOperation("HideAd", [this] { HideAd(); });
}

void UIAds::InitWebView() {
  if (_webView) return;
  ff::GameObject* holder = gameObject()->world().CreateObject("WebView", gameObject());
  ff::UiRect(holder)->Stretch();
  auto* host = holder->AddComponent<WebViewHost>();
  host->view = ff::WebViews::Create(*holder);
  _webView = ff::Ref<WebViewHost>(host);
}

ff::WebView* UIAds::webView() const {
  const WebViewHost* host = _webView.Get();
  return host ? host->view.get() : nullptr;
}

void UIAds::OnEnable() {
  live_ = true;
  if (autoShow) LoadAd(true);
  Apply(kFadeSeconds);
}

void UIAds::OnDisable() {
  live_ = false;
  showPending_ = false;
  if (autoHide) HideAd();
  Apply(0);
}

void UIAds::LateUpdate() {
  SyncFrame();
  Apply(0);
}

void UIAds::LoadAd(bool showAfter) {
  const Settings* s = InstalledSettings();
  if (!s || !s->Enabled()) {
    if (!offLogged_) ff::Log::Info("cross-promotion: no ad server in crosspromo.json; the panel asks for no ads");
    offLogged_ = true;
    return;
  }
  ff::WebView* view = webView();
  if (!view) return;
  const ff::DeviceFacts& d = ff::System::Facts();
  RequestFacts facts;
  facts.os = d.os;
  facts.deviceModel = d.model;
  facts.idfa = VexoManager::GetGaid();
  facts.deviceId = d.deviceId;
  facts.appName = d.productName;
  facts.bundle = d.packageId;
  facts.appVersion = d.version;
  const std::string url = AdRequestUrl(s->server, s->publisherId, width, height, facts);

  // One handler of each kind: this load's page-finished handler replaces the last load's, so
  // however often the panel loads, each page and each message is handled once. They are in
  // place before the load; the view calls them in a later frame.
  const ff::Ref<UIAds> self(this);
  view->SetPageFinished([self, showAfter](int code) {
    if (UIAds* panel = self.Get()) panel->PageFinished(code, showAfter);
  });
  view->RegisterScheme(kScheme);
  view->SetMessageHandler([self](const ff::WebMessage& m) {
    if (UIAds* panel = self.Get()) panel->Message(m);
  });
  showPending_ = showAfter;
  SyncFrame();
  view->Load(url);
  if (isDebug) ff::System::SetClipboard(url);
}

void UIAds::PageFinished(int code, bool showAfter) {
  if (ff::WebView* view = webView()) view->SetOpenLinksExternally(true);
  _noAds = code != 200;
  // A page that comes after the panel was hidden or disabled belongs to a showing that has
  // ended: it stays hidden.
  if (showAfter && showPending_ && live_) ShowAd();
  showPending_ = false;
  Apply(kFadeSeconds);
  if (isDebug) ShowTip(code == 200 ? std::string("Ad loaded!") : "No Ads! code :" + std::to_string(code));
}

void UIAds::Message(const ff::WebMessage& m) {
  if (m.scheme != kScheme || Trimmed(m.path) != kLandingPage) return;
  auto it = m.args.find("url");
  if (it == m.args.end()) return;
  std::string address;
  if (!PercentDecode(it->second, &address)) {
    ff::Log::Info("cross-promotion: the landing page's address does not decode; nothing opened: " +
                  it->second.substr(0, 200));
    return;
  }
  ff::System::OpenURL(address);  // http and https only
}

void UIAds::ShowAd() {
  if (_noAds) return;
  shown_ = true;
  Apply(kFadeSeconds);
}

void UIAds::HideAd() {
  shown_ = false;
  showPending_ = false;
  Apply(kFadeSeconds);
}

void UIAds::ShowToast(const std::string& msg) {
  if (ff::ViewSystem* views = ff::ViewSystem::Instance()) views->Toast(msg, kToastSeconds);
}

void UIAds::SyncFrame() {
  ff::WebView* view = webView();
  const auto* rt = gameObject()->GetComponent<ff::RectTransform>();
  if (!view || !rt) return;
  const ff::Rect r = rt->ScreenRect();
  if (r == frame_) return;
  frame_ = r;
  view->SetFrame(r);
}

void UIAds::Apply(float seconds) {
  ff::WebView* view = webView();
  if (!view) return;
  // A view the panel belongs to that is on its way out takes the page with it at once, before
  // its fade ends and disables the panel.
  const ff::View* owner = ownerView_.Get();
  const bool allowed = live_ && (!owner || owner->IsShown()) && !(covered && covered());
  const bool show = shown_ && !_noAds && allowed;
  if (show == view->Visible()) return;
  if (show)
    view->Show(seconds);
  else
    view->Hide(allowed ? seconds : 0);  // under a cover or disabled: gone at once
}

}  // namespace VexoAds
