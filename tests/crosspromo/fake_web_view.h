#pragma once
// A web view the test drives: it records what the panel asks of it (frame, loads, schemes,
// shows and hides) and delivers page results and messages when the test says, through the one
// handler of each kind it holds, as a real view does.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/web_view.h"

namespace fftest {

class FakeWebViews;

class FakeWebView final : public ff::WebView {
 public:
  explicit FakeWebView(FakeWebViews* owner) : owner_(owner) {}
  ~FakeWebView() override;

  void SetFrame(const ff::Rect& r) override { frame = r; }
  void Load(const std::string& url) override { loads.push_back(url); }
  void RegisterScheme(const std::string& s) override { schemes.push_back(s); }
  void SetPageFinished(std::function<void(int)> h) override { pageFinished = std::move(h); }
  void SetMessageHandler(std::function<void(const ff::WebMessage&)> h) override { message = std::move(h); }
  void SetOpenLinksExternally(bool on) override { external = on; }
  void Show(float seconds) override {
    visible = true;
    shows.push_back(seconds);
  }
  void Hide(float seconds) override {
    visible = false;
    hides.push_back(seconds);
  }
  bool Visible() const override { return visible; }

  // The page of the last load finished with this status.
  void Finish(int status) {
    if (auto h = pageFinished) h(status);
  }
  void Send(std::string scheme, std::string path, std::map<std::string, std::string> args) {
    ff::WebMessage m{std::move(scheme), std::move(path), std::move(args)};
    if (auto h = message) h(m);
  }

  ff::Rect frame{};
  std::vector<std::string> loads;
  std::vector<std::string> schemes;
  std::function<void(int)> pageFinished;
  std::function<void(const ff::WebMessage&)> message;
  bool external = false;
  bool visible = false;
  std::vector<float> shows, hides;
  ff::GameObject* holder = nullptr;

 private:
  FakeWebViews* owner_;
};

// Installed as the web view backend for the test's lifetime.
class FakeWebViews final : public ff::WebViewBackend {
 public:
  FakeWebViews() { ff::WebViews::SetBackend(this); }
  ~FakeWebViews() override { ff::WebViews::SetBackend(nullptr); }

  std::unique_ptr<ff::WebView> Create(ff::GameObject& holder) override {
    auto v = std::make_unique<FakeWebView>(this);
    v->holder = &holder;
    views.push_back(v.get());
    ++created;
    return v;
  }
  void Forget(FakeWebView* v) { views.erase(std::remove(views.begin(), views.end(), v), views.end()); }

  // The newest live view.
  FakeWebView* Last() const { return views.empty() ? nullptr : views.back(); }

  std::vector<FakeWebView*> views;
  int created = 0;
};

inline FakeWebView::~FakeWebView() {
  if (owner_) owner_->Forget(this);
}

}  // namespace fftest
