#pragma once
// The house-ad panel: a rectangle of the screen over which a web view shows an ad page from the
// cross-promotion server. Enabled, it asks for an ad and shows it once the page has come with
// status 200; the page's "vexo://landing-page?url=..." opens the advertised app's page in the
// system's browser.
//
// The web view is shown only while all of these hold: an ad is loaded (the last page finished
// with 200), the panel was asked to show it (ShowAd, and no HideAd since), the panel is active
// and enabled, the view it belongs to (if any) is not hiding, and nothing covers it (`covered`: a popup over the screen, another mode). A cover
// or a disable hides it at once; when they pass it comes back if it was showing.
//
// Without a server in the settings the panel never asks for anything. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "crosspromo/settings.h"
#include "platform/draw.h"
#include "platform/scene.h"
#include "platform/view.h"
#include "platform/web_view.h"

namespace VexoAds {

// On the panel's child: owns the web view, which goes with that object.
class WebViewHost : public ff::Component {
 public:
  std::unique_ptr<ff::WebView> view;
  void OnDestroy() override { view.reset(); }
};

class UIAds : public ff::Component, public PanelSettings {
 public:
  static constexpr float kFadeSeconds = 0.4f;
  static constexpr float kToastSeconds = 3.5f;  // a long toast

  // Editor values, PanelSettings (crosspromo.json, "UIAds"): width, height, isDebug, autoShow,
  // autoHide.

  // True while something lies over the panel that the page must not cover. Set by the screen
  // that holds the panel; asked every frame, so it must not allocate.
  std::function<bool()> covered;

  void ApplySettings(const PanelSettings& s);

  // Asks the server for an ad; shows it once it has loaded when showAfter, unless the panel was
  // hidden or disabled meanwhile.
  void LoadAd(bool showAfter = false);
  // Shows the web view if an ad is loaded (over kFadeSeconds).
  void ShowAd();
  // Hides it, loaded or not.
  void HideAd();

  // Sets up the web view on a child and removes the placeholder picture.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Keeps the view over the panel's rectangle and out from under anything covering it.
  void LateUpdate() override;

  ff::WebView* webView() const;
  bool noAds() const { return _noAds; }
  // ShowAd was the last of ShowAd / HideAd.
  bool showRequested() const { return shown_; }

 private:
  void InitWebView();
  void ShowTip(const std::string& msg) { ShowToast(msg); }
  void ShowToast(const std::string& msg);
  void PageFinished(int code, bool showAfter);
  void Message(const ff::WebMessage& message);
  void SyncFrame();
  // Shows or hides the view as the rules above say; seconds for a change the player asked for.
  void Apply(float seconds);

  ff::Ref<WebViewHost> _webView;
  ff::Ref<ff::View> ownerView_;  // the view the panel shows and hides with, if any
  bool _noAds = true;
  bool shown_ = false;
  bool showPending_ = false;  // the load in flight shows when it finishes
  bool live_ = false;  // between OnEnable and OnDisable
  Script::ContentIntake<Settings> settings_;
  bool offLogged_ = false;
  ff::Rect frame_{};
};

}  // namespace VexoAds
