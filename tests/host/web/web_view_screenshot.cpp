// The sample house ad (content/house_ads) served by our ad server and shown by the host's web
// view in a panel-sized rectangle over a plain scene, painted by the host's own renderer.
// Written to a temporary folder on every run; FF_WRITE_WEBVIEW_SHOT=path keeps a copy (docs/).
#include <SDL.h>
#include <gtest/gtest.h>

#include "host/renderer.h"
#include "host/text.h"
#include "tests/host/web/web_view_support.h"

namespace {

constexpr ff::Rect kAdPanel{40, 1180, 1000, 330};

struct Rgb {
  int r, g, b;
};
Rgb PixelAt(SDL_Surface* s, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};
}

TEST(WebViewShotThread, TheSampleHouseAdInAPanelOverAPlainScene) {
  ff::adserver::AdServer server(FF_SOURCE_DIR "/content/house_ads");
  int port = server.Start();
  ASSERT_GT(port, 0);
  ff::host::web::WebBackend backend(fftest::QuickFetch());
  fftest::WebViewWorld w(backend, kAdPanel);

  // The plain scene: a backdrop, a heading and a block where the game's bag would be.
  auto add = [&](const char* name, ff::Rect r, ff::Color c) {
    ff::GameObject* go = w.world.CreateObject(name, w.canvas);
    go->AddComponent<ff::RectTransform>()->Place({0, 0}, {r.x, r.y}, {r.w, r.h}, {0, 0});
    go->AddComponent<ff::UIImage>()->color = c;
    go->SetSiblingIndex(0);
    return go;
  };
  add("Bag", {90, 320, 900, 760}, {0.20f, 0.24f, 0.34f, 1});
  add("Backdrop", {0, 0, 1080, 1920}, {0.11f, 0.13f, 0.19f, 1});
  ff::GameObject* heading = w.world.CreateObject("Heading", w.canvas);
  heading->AddComponent<ff::RectTransform>()->Place({0, 0}, {0, 140}, {1080, 120}, {0, 0});
  auto* text = heading->AddComponent<ff::UIText>();
  text->text = "House ad preview";
  text->fontSize = 64;

  w.view->SetFrame(kAdPanel);
  ASSERT_TRUE(w.LoadAndWait("http://127.0.0.1:" + std::to_string(port) +
                            "/get_ads?placementwidth=381&placementheight=126&os=Linux&devicemodel=Desktop"));
  ASSERT_EQ(w.finished, std::vector<int>{200});
  ASSERT_TRUE(w.FramesUntil([&] { return server.Requests().size() >= 2; })) << "the icon was asked for";
  w.Settle();
  w.view->Show(0);
  w.Frame();

  ff::host::Fonts fonts;
  ASSERT_TRUE(fonts.Open());
  ff::host::OffscreenTarget target(fonts);
  ASSERT_TRUE(target.ok());
  target.renderer().Paint(w.Paint());
  ff::test::TempDir tmp;
  ASSERT_TRUE(target.renderer().SavePng(tmp.File("web_view.png")));
  if (const char* keep = std::getenv("FF_WRITE_WEBVIEW_SHOT")) {
    ASSERT_TRUE(target.renderer().SavePng(keep));
  }

  // What a player must see: the ad's own colours inside the panel, the scene untouched around it.
  SDL_Surface* shot = target.renderer().ReadPixels();
  ASSERT_TRUE(shot);
  auto count = [&](ff::Rect r, auto pred) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); y += 2)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); x += 2) n += pred(PixelAt(shot, x, y));
    return n;
  };
  auto near = [](Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24; };
  const Rgb page{0x0d, 0x3d, 0x52}, button{0xff, 0xb5, 0x2e}, scene{28, 33, 48};
  const int cells = static_cast<int>(kAdPanel.w * kAdPanel.h / 4);
  EXPECT_GT(count(kAdPanel, [&](Rgb p) { return near(p, page); }), cells / 3) << "the page's background";
  EXPECT_GT(count(kAdPanel, [&](Rgb p) { return near(p, button); }), 1500) << "the orange button";
  EXPECT_GT(count(kAdPanel, [](Rgb p) { return p.r > 230 && p.g > 230 && p.b > 230; }), 800) << "white title text";
  EXPECT_GT(count({kAdPanel.x, kAdPanel.y, 300, kAdPanel.h}, [](Rgb p) { return p.r > 220 && p.g > 170 && p.b < 200 && p.b > 100; }),
            2000)
      << "the icon's sand tiles";
  EXPECT_EQ(count({0, kAdPanel.y + kAdPanel.h + 4, 1080, 200}, [&](Rgb p) { return !near(p, scene); }), 0)
      << "nothing of the page below its frame";
  EXPECT_EQ(count({0, 1084, 1080, kAdPanel.y - 1088}, [&](Rgb p) { return !near(p, scene); }), 0)
      << "nothing between the bag and the frame";
  SDL_FreeSurface(shot);
}

}  // namespace
