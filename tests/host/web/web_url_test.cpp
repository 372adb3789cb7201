// Addresses in the web view: resolving links, the encoding before a request, scheme messages;
// the ad server's rule for files inside its folder; the sample ad's picture.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/adserver/ad_server.h"
#include "host/web/url.h"
#include "tests/host/web/house_ad_art.h"
#include "tests/support/temp_dir.h"

namespace ff::host::web {
namespace {

// The page's last path segment, query and fragment are dropped before a relative link is joined,
// so the base here is /ads/. One ".." reaches the root and further ones are ignored, which is why
// "../../../pic.png" still gives /pic.png. A link that is only a query keeps get_ads, and an
// address with its own scheme comes back unchanged.
TEST(WebUrl, ResolvesLinksAgainstThePage) {
  const std::string page = "http://127.0.0.1:8080/ads/get_ads?w=1#top";
  struct Case {
    const char* href;
    const char* want;
  } cases[] = {
      {"pic.png", "http://127.0.0.1:8080/ads/pic.png"},
      {"./img/pic.png", "http://127.0.0.1:8080/ads/img/pic.png"},
      {"../pic.png", "http://127.0.0.1:8080/pic.png"},
      {"../../../pic.png", "http://127.0.0.1:8080/pic.png"},
      {"/root.png?x=1", "http://127.0.0.1:8080/root.png?x=1"},
      {"?w=2", "http://127.0.0.1:8080/ads/get_ads?w=2"},
      {"//cdn.example.com/a.png", "http://cdn.example.com/a.png"},
      {"https://example.com/app", "https://example.com/app"},
      {"vexo://landing-page?url=a%2Fb", "vexo://landing-page?url=a%2Fb"},
      {"next.html#part", "http://127.0.0.1:8080/ads/next.html"},
      {"dir/", "http://127.0.0.1:8080/ads/dir/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resolve(page, c.href), c.want) << c.href;
  // A page address without a path counts as the root folder.
  EXPECT_EQ(Resolve("https://example.com", "a.png"), "https://example.com/a.png");
  // The scheme's default port disappears from the result, while 8080 above is kept.
  EXPECT_EQ(Resolve("https://example.com:443/x/y", "z"), "https://example.com/x/z");
}

// Scheme and host are lowercased, but the target keeps its case and escapes and loses the
// fragment. With no port given, https yields 443; with no path, a slash goes before the query, so
// "?x" becomes "/?x".
TEST(WebUrl, SplitsOnlyWebAddresses) {
  auto u = ParseHttpUrl("HTTP://Example.COM:8081/get_ads?a=1&b=%20#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "http");
  EXPECT_EQ(u->host, "example.com");
  EXPECT_EQ(u->port, 8081);
  EXPECT_EQ(u->target, "/get_ads?a=1&b=%20");
  auto s = ParseHttpUrl("https://example.com?x");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->port, 443);
  EXPECT_EQ(s->target, "/?x");
  // Ports must be all digits and within 1 to 65535, hence 0, 70000 and 8a fail. An empty host or a
  // user name and password also fail.
  for (const char* bad : {"", "example.com/x", "ftp://example.com/", "vexo://landing-page", "http://",
                          "http://:80/", "http://host:0/", "http://host:70000/", "http://host:8a/",
                          "http://user:pw@host/", "javascript:alert(1)"})
    EXPECT_FALSE(ParseHttpUrl(bad)) << bad;
}

// Escaping works on bytes, so the two UTF-8 bytes of é become %C3%A9. A percent sign is left alone
// even when no hex digits follow it, since escaping it would turn an existing %20 into %2520.
TEST(WebUrl, RequestEncodingKeepsWhatTheGameEscaped) {
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      // Already escaped by the game: byte for byte, reserved characters included.
      {"http://h/get_ads?devicemodel=Phone%207%20(Lite)&channel=VEXO-SDK%3A320x50",
       "http://h/get_ads?devicemodel=Phone%207%20(Lite)&channel=VEXO-SDK%3A320x50"},
      {"http://h/p?a='x',y;z+1!*$@=:/?", "http://h/p?a='x',y;z+1!*$@=:/?"},
      {"http://h/p?a=100%", "http://h/p?a=100%"},
      // What cannot stand in a request line.
      {"http://h/a b", "http://h/a%20b"},
      {"http://h/?q=caf\xC3\xA9", "http://h/?q=caf%C3%A9"},
      {"http://h/?q=\"<{|}>\\^`", "http://h/?q=%22%3C%7B%7C%7D%3E%5C%5E%60"},
      {"http://h/?q=a\tb\r\n", "http://h/?q=a%09b%0D%0A"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeForRequest(c.in), c.want) << c.in;
}

// Arguments split at "&", then at the first "=" only, so "x=a%20b=c" gives x the value "a%20b=c".
// The empty piece in "&&" adds nothing, and a name without "=" gets an empty value. Values stay
// escaped, leaving the decoding to the receiver.
TEST(WebUrl, SchemeNavigationsBecomeMessagesWithRawArguments) {
  WebMessage m = MessageOf("vexo://landing-page?url=https%3A%2F%2Fexample.com%2Fapp&flag&x=a%20b=c&&y=#frag");
  EXPECT_EQ(m.scheme, "vexo");
  EXPECT_EQ(m.path, "landing-page");
  std::map<std::string, std::string> want{
      {"url", "https%3A%2F%2Fexample.com%2Fapp"}, {"flag", ""}, {"x", "a%20b=c"}, {"y", ""}};
  EXPECT_EQ(m.args, want);

  // The slashes after the colon are optional.
  WebMessage bare = MessageOf("VEXO:close");
  EXPECT_EQ(bare.scheme, "vexo");
  EXPECT_EQ(bare.path, "close");
  EXPECT_TRUE(bare.args.empty());
  // The path takes in what would be the host of a web address, and a repeated name keeps its last
  // value.
  WebMessage nested = MessageOf("vexo://a/b/c?k=1&k=2");
  EXPECT_EQ(nested.path, "a/b/c");
  EXPECT_EQ(nested.args.at("k"), "2");
}

// FileInside answers with the resolved path of a regular file, or an empty string for a refusal.
TEST(AdServerFiles, OnlyFilesInsideTheFolderAreServed) {
  test::TempDir tmp;
  namespace fs = std::filesystem;
  fs::create_directories(tmp.path() / "ads" / "img");
  std::ofstream(tmp.path() / "ads" / "index.html") << "<p>ad</p>";
  std::ofstream(tmp.path() / "ads" / "img" / "a.png") << "png";
  std::ofstream(tmp.path() / "secret.txt") << "secret";
  // The link's own name is inside the folder but its target is not, so comparing names alone would
  // let it through.
  fs::create_symlink(tmp.path() / "secret.txt", tmp.path() / "ads" / "link.txt");
  const std::string dir = (tmp.path() / "ads").string();
  // The temporary folder may itself be reached through a symlink, so the expected paths are
  // resolved too.
  const std::string inside = fs::canonical(tmp.path() / "ads").string();
  EXPECT_EQ(adserver::FileInside(dir, "/index.html"), inside + "/index.html");
  EXPECT_EQ(adserver::FileInside(dir, "/img/a.png"), inside + "/img/a.png");
  // %61 is "a", which shows that escapes are decoded before the file is looked up.
  EXPECT_EQ(adserver::FileInside(dir, "/img/%61.png"), inside + "/img/a.png");
  // Besides climbing out, plain or escaped, this covers folders, a missing file and an escaped
  // zero byte, at which C file calls would cut the name to index.html.
  for (const char* refused : {"/../secret.txt", "/%2e%2e/secret.txt", "/img/../../secret.txt", "/%2E%2E%2Fsecret.txt",
                              "//etc/passwd", "/link.txt", "/img", "/", "/missing.html", "/index.html%00.png"})
    EXPECT_EQ(adserver::FileInside(dir, refused), "") << refused;
}

TEST(HouseAdArt, ShippedIconIsTheDrawnOne) {
  std::vector<uint8_t> drawn = fftest::HouseAdIcon();
  const int n = fftest::kHouseAdIconSize;
  // Setting the variable to a path writes the drawn icon there before the comparison, so naming
  // the shipped file remakes it and then checks it. The surface borrows the vector's memory
  // without copying it.
  if (const char* out = std::getenv("FF_WRITE_HOUSE_AD_ICON")) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(drawn.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(s);
    EXPECT_EQ(IMG_SavePNG(s, out), 0) << IMG_GetError();
    SDL_FreeSurface(s);
  }
  SDL_Surface* loaded = IMG_Load(FF_SOURCE_DIR "/content/house_ads/tidepool_icon.png");
  ASSERT_TRUE(loaded) << IMG_GetError();
  // A PNG may load in another pixel layout; this one is R, G, B, A in byte order on any machine,
  // matching the drawn bytes.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_TRUE(rgba);
  ASSERT_EQ(rgba->w, n);
  ASSERT_EQ(rgba->h, n);
  int differing = 0;
  // Rows are addressed through the pitch because SDL may pad them, while drawn rows are exactly
  // 1024 bytes. The count is of differing bytes, so one pixel can add up to four.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n * 4; ++x)
      differing += static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x] != drawn[static_cast<size_t>(y) * n * 4 + x];
  SDL_FreeSurface(rgba);
  EXPECT_EQ(differing, 0) << "content/house_ads/tidepool_icon.png is not what house_ad_art.h draws: remake it";
}

}  // namespace
}  // namespace ff::host::web
