#pragma once
// A panel on a canvas of its own world, over the fake web view, with the settings and the
// device facts the test gives. The system's opened addresses and clipboard start empty.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crosspromo/advertising_id.h"
#include "crosspromo/settings.h"
#include "crosspromo/ui_ads.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/view.h"
#include "tests/crosspromo/fake_web_view.h"

namespace fftest {

using VexoAds::PanelSettings;
using VexoAds::Settings;
using VexoAds::UIAds;

inline constexpr ff::Rect kPanelRect{100, 200, 320, 50};

class PanelTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.f / 60.f;

  void SetUp() override {
    ff::Log::SetStderr(false);
    savedFacts_ = ff::System::Facts();
    ff::DeviceFacts f;
    f.os = "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))";
    f.model = "Phone 7 (Lite)";
    f.deviceId = "1f0c2d3e-4a5b-4c6d-8e7f-001122334455";
    f.productName = "Fleetforge";
    f.packageId = "com.fleetforge.game";
    f.version = "0.1.0";
    ff::System::SetFacts(f);
    ff::System::ClearOpened();
    ff::System::SetClipboard("");
    settings_ = std::make_shared<Settings>();
    settings_->server = "http://ads.test";
    settings_->publisherId = "pub-1";
    settings_->panel.width = 320;
    settings_->panel.height = 50;
    Install();
    world_ = std::make_unique<ff::World>();
  }
  void TearDown() override {
    world_.reset();
    VexoAds::InstallSettings(nullptr);
    ff::System::SetFacts(savedFacts_);
    ff::System::ClearOpened();
    ff::System::SetClipboard("");
    ff::Input::Reset();
    ff::Log::SetStderr(true);
  }

  void Install() { VexoAds::InstallSettings(std::make_shared<Settings>(*settings_)); }

  // The panel at kPanelRect under a full-screen canvas, with its placeholder picture; the panel's
  // editor values come from the installed settings; with underView, inside a full-screen view
  // (screen_). One frame has run.
  UIAds* Build(bool underView = false) {
    world_->BeginBatch();
    canvas_ = ff::Canvas::Create("Canvas")->gameObject();
    ff::GameObject* parent = canvas_;
    if (underView) {
      parent = world_->CreateObject("Screen", canvas_);
      ff::UiRect(parent)->Stretch();
      screen_ = parent->AddComponent<ff::View>();
    }
    ff::GameObject* go = world_->CreateObject("UIAds", parent);
    ff::UiRect(go)->Place({0, 0}, {kPanelRect.x, kPanelRect.y}, {kPanelRect.w, kPanelRect.h}, {0, 0});
    go->AddComponent<ff::UIImage>();
    panel_ = go->AddComponent<UIAds>();
    world_->EndBatch();
    Frame();
    return panel_;
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ff::Input::BeginFrame(kDt);
      world_->Frame(kDt);
    }
  }
  void SetPanelActive(bool on) {
    panel_->gameObject()->SetActive(on);
    Frame();
  }

  FakeWebView* View() const { return views_.Last(); }
  // The toast on screen now, "" when none.
  std::string Toast() const {
    const ff::ViewSystem* views = ff::ViewSystem::current();
    if (!views) return {};
    auto t = views->CurrentToast();
    return t.visible ? std::string(t.text) : std::string();
  }
  void Landing(const std::string& url) { View()->Send("vexo", "landing-page", {{"url", url}}); }

  FakeWebViews views_;
  std::shared_ptr<Settings> settings_;
  std::unique_ptr<ff::World> world_;
  ff::GameObject* canvas_ = nullptr;
  UIAds* panel_ = nullptr;
  ff::View* screen_ = nullptr;
  ff::DeviceFacts savedFacts_;
};

}  // namespace fftest
