#pragma once
// A world with a canvas and a web view over a panel-sized rectangle, our house-ad server on a
// folder of the test's own, and frames run until the view has answered.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/adserver/ad_server.h"
#include "host/web/web_view_host.h"
#include "platform/draw.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/support/temp_dir.h"

namespace fftest {

constexpr float kWebDt = 1.f / 60.f;
constexpr ff::Rect kPanel{40, 1500, 1000, 330};

inline ff::host::web::FetchOptions QuickFetch() {
  ff::host::web::FetchOptions o;
  o.connectTimeoutMs = 1500;
  o.readTimeoutMs = 1500;
  return o;
}

class WebViewWorld {
 public:
  explicit WebViewWorld(ff::host::web::WebBackend& backend, ff::Rect panel = kPanel) {
    canvas = ff::Canvas::Create("Canvas")->gameObject();
    holder = world.CreateObject("AdHolder", canvas);
    auto* rt = holder->AddComponent<ff::RectTransform>();
    rt->Place({0, 0}, {panel.x, panel.y}, {panel.w, panel.h}, {0, 0});
    view = backend.Create(*holder);
    view->SetPageFinished([this](int status) { finished.push_back(status); });
    view->SetMessageHandler([this](const ff::WebMessage& m) { messages.push_back(m); });
    view->RegisterScheme("vexo");
  }
  ~WebViewWorld() { view.reset(); }

  void Frame(float dt = kWebDt) {
    ff::Input::BeginFrame(dt);
    world.Frame(dt);
  }
  // Frames (with a little sleep between) until pred holds or seconds of wall time pass.
  template <class P>
  bool FramesUntil(P pred, double seconds = 6) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool LoadAndWait(const std::string& url, size_t answers = 1) {
    size_t before = finished.size();
    view->Load(url);
    return FramesUntil([&] { return finished.size() >= before + answers; });
  }
  // Frames until every image the page asked for had time to arrive.
  void Settle(int frames = 20) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void Tap(ff::Vector2 at) {
    ff::Input::BeginFrame(kWebDt);
    ff::Input::FeedPointerDown(at);
    world.Frame(kWebDt);
    ff::Input::BeginFrame(kWebDt);
    ff::Input::FeedPointerUp(at);
    world.Frame(kWebDt);
  }
  const ff::DrawList& Paint() {
    ff::BuildDrawList(world, list);
    return list;
  }
  // The texts of the last Paint, joined with spaces.
  std::string PaintedText() const {
    std::string all;
    for (const auto& t : list.texts()) {
      if (!all.empty()) all += ' ';
      all += t.text;
    }
    return all;
  }

  ff::World world;
  ff::GameObject* canvas = nullptr;
  ff::GameObject* holder = nullptr;
  std::unique_ptr<ff::WebView> view;
  std::vector<int> finished;
  std::vector<ff::WebMessage> messages;
  ff::DrawList list;
};

// A folder of pages for the house-ad server.
class AdFolder {
 public:
  AdFolder() { std::filesystem::create_directories(dir()); }
  std::filesystem::path dir() const { return tmp_.path() / "ads"; }
  const std::filesystem::path& root() const { return tmp_.path(); }
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((dir() / name).parent_path());
    std::ofstream(dir() / name, std::ios::binary) << text;
  }

 private:
  ff::test::TempDir tmp_;
};

}  // namespace fftest
