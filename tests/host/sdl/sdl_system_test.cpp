// The desktop's system services: addresses to xdg-open (a recording stand-in on PATH here), text
// to SDL's clipboard, and only while the window host has them plugged in.
#include "host/sdl/sdl_system.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/sdl/window_host.h"
#include "platform/log.h"
#include "platform/system.h"
#include "tests/support/temp_dir.h"

namespace ff::host {
namespace {

class SdlSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The software renderer without an accelerated framebuffer: Mesa's GL stack keeps
    // allocations to the end of the process, which the leak checker would report.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // The stand-in writes each argument it gets on a line of its own.
    const std::string script = dir_.File("xdg-open");
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"${0%/*}/opened.txt\"\n";
    chmod(script.c_str(), 0755);
    setenv("PATH", dir_.path().c_str(), 1);
    System::ClearOpened();
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    System::SetBackend(nullptr);
    System::ClearOpened();
    Log::SetStderr(true);
  }

  // What the stand-in was given, after waiting up to two seconds for it to have run.
  std::string Opened(bool expectSome = true) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(expectSome ? 2 : 0);
    std::string text;
    do {
      std::ifstream in(dir_.File("opened.txt"));
      std::stringstream s;
      s << in.rdbuf();
      text = s.str();
      if (!text.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return text;
  }

  test::TempDir dir_;
  std::string savedPath_;
};

TEST_F(SdlSystemTest, AnAddressReachesTheBrowserLauncherAsOneArgument) {
  SdlSystem system;
  EXPECT_TRUE(system.OpenURL("https://example.com/a b?x=1&y='2'"));
  EXPECT_EQ(Opened(), "https://example.com/a b?x=1&y='2'\n");
}

TEST_F(SdlSystemTest, TextGoesToTheClipboard) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SdlSystem system;
  system.SetClipboard("http://ads.test/get_ads?placementwidth=320");
  char* text = SDL_GetClipboardText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "http://ads.test/get_ads?placementwidth=320");
  SDL_free(text);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SdlSystemTest, TheWindowHostPlugsItInAndTakesItAwayWithItself) {
  {
    WindowHost window;
    std::string error;
    ASSERT_TRUE(window.Open(error, 270, 480)) << error;
    EXPECT_TRUE(System::OpenURL("https://example.com/from-the-window"));
    EXPECT_EQ(Opened(), "https://example.com/from-the-window\n");
    // Refused before the system sees it.
    EXPECT_FALSE(System::OpenURL("file:///etc/passwd"));
    System::SetClipboard("copied");
    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "copied");
    SDL_free(text);
  }
  // No window: recorded and logged, never launched.
  std::remove(dir_.File("opened.txt").c_str());
  EXPECT_TRUE(System::OpenURL("https://example.com/headless"));
  EXPECT_EQ(System::OpenedURLs().back(), "https://example.com/headless");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Opened(false), "");
}

}  // namespace
}  // namespace ff::host
