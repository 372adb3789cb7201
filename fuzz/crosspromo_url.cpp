// The cross-promotion links, both ways.
//
// The page's navigation: the input, as the address a page navigates to, becomes the web view's
// message and reaches the house-ad panel; the input is also handed to the panel as the landing
// page's "url" value as it stands. Whatever it holds, the panel opens nothing but the decoded
// http(s) address, and opens nothing at all for a value that does not decode.
//
// The request: the input split at NUL bytes gives the device and app facts; the URL built from
// them holds only kept characters and upper-case %XX escapes, and each query field decodes back
// to the fact it was built from.
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crosspromo/request.h"
#include "crosspromo/settings.h"
#include "crosspromo/ui_ads.h"
#include "fuzz/support/harness.h"
#include "host/web/url.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "tests/crosspromo/fake_web_view.h"

namespace {

constexpr float kDt = 1.f / 60.f;

struct Panel {
  fftest::FakeWebViews views;
  std::unique_ptr<ff::World> world;
  VexoAds::UIAds* panel = nullptr;

  Panel() {
    auto s = std::make_shared<VexoAds::Settings>();
    s->server = "http://ads.test";
    s->publisherId = "pub-1";
    VexoAds::InstallSettings(s);
    world = std::make_unique<ff::World>();
    world->BeginBatch();
    ff::GameObject* canvas = ff::Canvas::Create("Canvas")->gameObject();
    ff::GameObject* go = world->CreateObject("UIAds", canvas);
    ff::UiRect(go)->Place({0, 0}, {100, 200}, {320, 50}, {0, 0});
    panel = go->AddComponent<VexoAds::UIAds>();
    world->EndBatch();
    ff::Input::BeginFrame(kDt);
    world->Frame(kDt);
    panel->LoadAd();
  }
};

Panel& ThePanel() {
  static Panel* p = [] {
    ff::Log::SetStderr(false);
    return new Panel();
  }();
  return *p;
}

bool WebScheme(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

// What the panel may open for a landing page's value: its decoding, when that is an http(s)
// address; nothing otherwise.
void CheckLanding(fftest::FakeWebView& view, const ff::WebMessage& m) {
  ff::System::ClearOpened();
  if (view.message) view.message(m);
  const auto& opened = ff::System::OpenedURLs();
  std::string expected;
  auto it = m.args.find("url");
  const bool landing = m.scheme == "vexo" && it != m.args.end();
  const bool decodes = landing && VexoAds::PercentDecode(it->second, &expected);
  fuzz::Expect(opened.size() <= 1, "one landing page opened more than one address");
  if (!opened.empty()) {
    fuzz::Expect(decodes, "an address opened for a value that does not decode");
    fuzz::Expect(opened[0] == expected, "the opened address is not the value decoded: \"" + opened[0] + "\"");
    fuzz::Expect(WebScheme(opened[0]), "a non-web address opened: \"" + opened[0] + "\"");
  } else if (decodes && WebScheme(expected)) {
    // Not opened although it decodes to a web address: only for another path than the landing page.
    std::string_view path = m.path;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    fuzz::Expect(path != "landing-page", "a decoded web address of the landing page was not opened");
  }
  ff::System::ClearOpened();
}

bool Kept(unsigned char c) {
  if (std::isalnum(c)) return true;
  return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

bool UpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The advertising id as a provider gives it: hex digits and dashes.
std::string AsAdvertisingId(std::string_view raw) {
  static constexpr char kDigits[] = "0123456789abcdef-";
  std::string id;
  for (char c : raw) id += kDigits[static_cast<unsigned char>(c) % 17];
  return id;
}

void CheckRequest(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size() && parts.size() < 8; ++i)
    if (i == text.size() || text[i] == '\0') {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  parts.resize(8);
  VexoAds::RequestFacts f;
  f.os = parts[0];
  f.deviceModel = parts[1];
  f.idfa = AsAdvertisingId(parts[2]);
  f.deviceId = parts[3];
  f.appName = parts[4];
  f.bundle = parts[5];
  f.appVersion = parts[6];
  const int width = 1 + static_cast<int>(parts[7].size() % 2000), height = 1 + static_cast<int>(text.size() % 2000);
  const std::string server = "https://ads.example.com:8443";
  const std::string url = VexoAds::AdRequestUrl(server, "pub-1._~", width, height, f);

  const std::string head = server + "/get_ads?";
  fuzz::Expect(url.rfind(head, 0) == 0, "the request does not start with the server's get_ads");
  for (size_t i = head.size(); i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c == '%') {
      fuzz::Expect(i + 2 < url.size() && UpperHex(url[i + 1]) && UpperHex(url[i + 2]),
                   "an escape in the request that is not upper-case %XX");
      i += 2;
    } else {
      fuzz::Expect(Kept(c), "a byte in the request that should have been escaped");
    }
  }

  // Each field decodes back to its fact. The escaping keeps the reserved characters, the
  // query's own '&' and '#' among them; a fact holding one of those cannot come back whole.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"placementwidth", std::to_string(width)}, {"placementheight", std::to_string(height)},
      {"os", f.os}, {"devicemodel", f.deviceModel}, {"idfa", f.idfa}, {"deviceid", f.deviceId},
      {"appname", f.appName}, {"bundle", f.bundle}, {"appversion", f.appVersion},
      {"publisher_id", "pub-1._~"},
      {"channel", "VEXO-SDK:" + std::to_string(width) + "x" + std::to_string(height)}};
  for (const auto& [key, value] : want)
    if (value.find_first_of("&#") != std::string::npos) return;
  std::vector<std::string_view> fields;
  std::string_view query = std::string_view(url).substr(head.size());
  for (size_t p = 0;;) {
    const size_t amp = query.find('&', p);
    fields.push_back(query.substr(p, amp == std::string_view::npos ? std::string_view::npos : amp - p));
    if (amp == std::string_view::npos) break;
    p = amp + 1;
  }
  fuzz::Expect(fields.size() == want.size(), "the request has " + std::to_string(fields.size()) + " fields");
  for (size_t i = 0; i < want.size(); ++i) {
    const size_t eq = fields[i].find('=');
    fuzz::Expect(eq != std::string_view::npos && fields[i].substr(0, eq) == want[i].first,
                 "field " + std::to_string(i) + " is not " + want[i].first);
    // PercentDecode refuses controls (it guards addresses to open); compare byte for byte here.
    std::string decoded;
    const std::string_view v = fields[i].substr(eq + 1);
    for (size_t k = 0; k < v.size(); ++k) {
      if (v[k] == '%' && k + 2 < v.size()) {
        decoded += static_cast<char>(std::stoi(std::string(v.substr(k + 1, 2)), nullptr, 16));
        k += 2;
      } else {
        decoded += v[k];
      }
    }
    fuzz::Expect(decoded == want[i].second, want[i].first + " does not decode back to its fact");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  Panel& p = ThePanel();
  fftest::FakeWebView* view = p.views.Last();
  fuzz::Expect(view != nullptr && view->message != nullptr, "the panel set no message handler");
  // As a page's navigation, through the web view's own reading of it.
  CheckLanding(*view, ff::host::web::MessageOf(text));
  // As the landing page's value.
  CheckLanding(*view, ff::WebMessage{"vexo", "landing-page", {{"url", std::string(text)}}});
  CheckRequest(text);
  return 0;
}
