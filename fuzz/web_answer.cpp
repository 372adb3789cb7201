// The web view's answers. The input is an HTTP answer as a server could send it:
//   STATUS\n            e.g. "200"
//   Name: value\n ...   headers (Content-Type, Location...) up to a blank line
//   body                the page (HTML) or anything else
// An answer of a status and text/html is laid out by the page layer at the house-ad panel's
// frame and painted into a draw list, the way the web view shows it; its meta refresh is read,
// a tap at a few points gives the link under it. Every address the answer gives (Location, the
// refresh, links, images) is resolved against the page and must come out either refused or a
// well-formed http(s) address of its own, relative ones on the page's server.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/harness.h"
#include "host/text.h"
#include "host/web/page.h"
#include "host/web/url.h"
#include "platform/draw.h"
#include "platform/log.h"

namespace {

using namespace ff::host::web;

const std::string kBase = "https://ads.example.com:8443/ads/get_ads?placementwidth=320&placementheight=50";
constexpr ff::Vector2 kFrame{830.f, 130.f};

ff::host::Fonts& TheFonts() {
  static ff::host::Fonts* fonts = [] {
    ff::Log::SetStderr(false);
    auto* f = new ff::host::Fonts();
    fuzz::Expect(f->Open(), "no font for the page's text");
    return f;
  }();
  return *fonts;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string_view StripHash(std::string_view s) { return s.substr(0, s.find('#')); }

// The path of an absolute target holds no "." or ".." segment once resolved.
bool CleanPath(std::string_view target) {
  std::string_view path = target.substr(0, target.find('?'));
  for (size_t i = 0; i < path.size();) {
    size_t next = path.find('/', i + 1);
    std::string_view seg = path.substr(i + 1, next == std::string_view::npos ? std::string_view::npos : next - i - 1);
    if (seg == "." || seg == "..") return false;
    if (next == std::string_view::npos) break;
    i = next;
  }
  return true;
}

// href as the page at base gives it.
void CheckResolved(const std::string& base, std::string_view href, const char* what) {
  const std::string r = Resolve(base, href);
  const std::string where = std::string(what) + " \"" + std::string(href.substr(0, 80)) + "\": ";
  fuzz::Expect(r.find('#') == std::string::npos, where + "the fragment was kept");
  const std::string scheme = SchemeOf(r);
  auto u = ParseHttpUrl(r);
  if (u) {
    fuzz::Expect(!u->host.empty() && u->host.find_first_of("/?#@") == std::string::npos, where + "a malformed host");
    fuzz::Expect(u->port >= 1 && u->port <= 65535, where + "a port out of range");
    fuzz::Expect(!u->target.empty() && u->target[0] == '/', where + "a target not starting at /");
    // What the fetcher asks for: every byte fit for a request line, and it parses the same.
    const std::string sent = EncodeForRequest(r);
    for (unsigned char c : sent) fuzz::Expect(c > 0x20 && c < 0x7F, where + "a byte unfit for a request line");
    auto again = ParseHttpUrl(sent);
    fuzz::Expect(again && again->port == u->port && again->scheme == u->scheme, where + "the request address changed");
  }
  auto b = ParseHttpUrl(base);
  if (b && SchemeOf(StripHash(href)).empty()) {
    // A relative address stays on the page's scheme (a scheme-relative one with a bad
    // authority is refused); without "//" it stays on the page's server too.
    std::string_view h = href;
    const bool schemeRelative = h.substr(0, 2) == "//";
    fuzz::Expect(u.has_value() || schemeRelative,
                 where + "a relative address did not resolve to a web address: \"" + r + "\"");
    if (u) fuzz::Expect(u->scheme == b->scheme, where + "a relative address changed the scheme");
    if (!schemeRelative) {
      fuzz::Expect(u->host == b->host && u->port == b->port, where + "a relative address left the page's server");
      fuzz::Expect(CleanPath(u->target), where + "a . or .. segment left in \"" + r + "\"");
    }
  } else if (!scheme.empty() && scheme != "http" && scheme != "https") {
    // A scheme of its own (a registered one becomes a message): as written, fragment dropped.
    fuzz::Expect(MessageOf(r).scheme == scheme, where + "a scheme address is not its own message");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ff::host::Fonts& fonts = TheFonts();
  std::string_view text = fuzz::Text(data, size);

  // The answer's head.
  auto line = [&]() {
    size_t nl = text.find('\n');
    std::string_view l = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  };
  const int status = std::atoi(std::string(line().substr(0, 6)).c_str());
  std::string contentType = "text/html";
  std::vector<std::string> locations;
  for (std::string_view h = line(); !h.empty(); h = line()) {
    const size_t colon = h.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = Lower(Trim(h.substr(0, colon)));
    const std::string_view value = Trim(h.substr(colon + 1));
    if (name == "content-type") contentType = Lower(Trim(value.substr(0, value.find(';'))));
    if (name == "location") locations.emplace_back(value);
  }
  const std::string body(text);

  for (const std::string& l : locations) CheckResolved(kBase, l, "a redirect to");
  if (status == 0 || contentType != "text/html") return 0;

  std::vector<std::string> requested;
  PageImages images;
  images.request = [&](const std::string& u) { requested.push_back(u); };
  images.find = [](const std::string&, int&, int&) { return ff::Sprite{}; };
  Page page(fonts, images);
  if (!page.Load(body, kBase, kFrame)) return 0;
  fuzz::Expect(page.Loaded(), "a page that loaded is not loaded");

  ff::DrawList list;
  const ff::Rect clip{100, 200, kFrame.x, kFrame.y};
  page.Replay(list, {100, 200}, clip, 1.f);
  page.Resize({kFrame.x / 2, kFrame.y * 3});
  list.clear();
  page.Replay(list, {100, 200}, clip, 0.5f);

  for (const std::string& u : requested)
    fuzz::Expect(!SchemeOf(u).empty(), "an image asked for by a relative address: \"" + u.substr(0, 80) + "\"");

  if (auto refresh = page.MetaRefresh()) {
    fuzz::Expect(!std::isnan(refresh->seconds) && refresh->seconds >= 0, "a refresh delay below zero");
    fuzz::Expect(!refresh->url.empty(), "a refresh with no address");
    CheckResolved(page.BaseUrl(), refresh->url, "a refresh to");
  }
  for (ff::Vector2 at : {ff::Vector2{10, 10}, ff::Vector2{200, 60}, ff::Vector2{400, 300}}) {
    page.PointerDown(at);
    if (auto href = page.PointerUp(at)) CheckResolved(page.BaseUrl(), *href, "a link to");
  }
  return 0;
}
