// The window host's event handling, on SDL's offscreen video driver (no display needed).
#include "host/sdl/window_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/support/temp_dir.h"

namespace ff::host {
namespace {

// Feeds hand-made SDL events straight to the host's HandleEvent, with a real session on a
// temporary data folder, and checks the effect on the very next line through Input, Audio, Prefs
// or the session. Nothing passes through SDL's own queue, so no event loop runs here. Tests that
// look at presses call Input::BeginFrame first, because press and release flags belong to a frame.
class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads these variables when video and the renderer start, so they have to be set before
    // host.Open.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The software renderer: event handling does not depend on it, and Mesa's GL stack keeps
    // allocations to the end of the process, which the leak checker would report.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    // Input and the mute flag are process-wide: clearing them here and in TearDown keeps one
    // test's state out of the next.
    Input::Reset();
    Audio::SetMuted(false);
    std::string err;
    ASSERT_TRUE(host.Open(err, 540, 960)) << err;  // half the logical screen
    Options o;
    o.dataDir = dir.path().string();
    ASSERT_TRUE(session.Start(o, {}, err)) << err;
  }
  void TearDown() override {
    Log::CloseFile();  // the data folder goes with the test
    Input::Reset();
    Audio::SetMuted(false);
  }
  void Send(SDL_Event e) { host.HandleEvent(e, session); }
  // SDL_Event is a union and motion and button events lay out their fields differently, so the
  // type decides which member is filled.
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = which;
    }
    Send(e);
  }
  // Touch positions are fractions of the window from 0 to 1, not pixels as in Mouse.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Send(e);
  }
  // Only the key and its modifiers are filled in. The repeat field stays zero, so each down counts
  // as a fresh press.
  void Key(SDL_Keycode k, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    Send(e);
  }
  void Window(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    Send(e);
  }

  // Members are destroyed in reverse order: the session first, then the window, and the folder
  // they use last.
  test::TempDir dir;
  WindowHost host;
  Session session;
};

// The window is 540x960 for a logical screen of 1080x1920, so positions double: (270, 480) becomes
// (540, 960). One window pixel is two logical ones, hence the tolerance of 2.
TEST_F(WindowHostTest, MouseIsThePointerInLogicalPixels) {
  Input::BeginFrame(0.016f);
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_NEAR(Input::PointerPosition().x, 540, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 960, 2);
  Mouse(SDL_MOUSEMOTION, 27, 48);
  EXPECT_NEAR(Input::PointerPosition().x, 54, 2);
  Mouse(SDL_MOUSEBUTTONUP, 27, 48);
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());
  // Mouse events SDL made up from touches are not a second pointer.
  Input::BeginFrame(0.016f);
  // The new frame has cleared the first press, so a press seen now could only come from this
  // event.
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID);
  EXPECT_FALSE(Input::GetPointerDown());
}

TEST_F(WindowHostTest, OnlyTheFirstFingerIsThePointer) {
  Input::BeginFrame(0.016f);
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_NEAR(Input::PointerPosition().x, 540, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 480, 2);
  Finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f);      // a second finger: ignored
  Finger(SDL_FINGERMOTION, 2, 0.2f, 0.2f);
  // Had the second finger moved the pointer, x would be 0.2 * 1080 = 216.
  EXPECT_NEAR(Input::PointerPosition().x, 540, 2);
  Finger(SDL_FINGERUP, 2, 0.2f, 0.2f);
  EXPECT_TRUE(Input::GetPointer());
  Finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f);
  EXPECT_NEAR(Input::PointerPosition().x, 270, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 960, 2);
  Finger(SDL_FINGERUP, 1, 0.25f, 0.5f);
  EXPECT_FALSE(Input::GetPointer());
}

TEST_F(WindowHostTest, LosingFocusOrMinimizingPauses) {
  EXPECT_FALSE(host.paused());
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_TRUE(host.paused());
  Input::BeginFrame(0.016f);
  Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);  // no input reaches a paused game
  EXPECT_FALSE(Input::GetPointerDown());
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(host.paused());
  Window(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(host.paused());
  Window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_FALSE(host.paused());
  EXPECT_FALSE(Audio::Muted());
}

// A save lands in the write-ahead log beside prefs.db. A log of zero bytes after the focus loss
// means it was copied into the database and then truncated, so the save no longer depends on the
// second file.
TEST_F(WindowHostTest, LosingFocusSyncsTheSaveIntoTheDatabaseFile) {
  const std::string wal = dir.File("prefs.db-wal");
  Prefs().SetInt("Gem", 30);
  ASSERT_TRUE(Prefs().Save());
  ASSERT_GT(std::filesystem::file_size(wal), 0u) << "a save is committed to the log first";
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(std::filesystem::file_size(wal), 0u) << "checkpointed into prefs.db";
  EXPECT_EQ(Prefs().GetInt("Gem"), 30);
}

// Saves in the game's pause hook, and notes each pause and resume.
class PauseSaver : public Component {
 public:
  void OnApplicationPause(bool paused) override {
    seen += paused ? "pause;" : "resume;";
    if (paused) {
      Prefs().SetInt("Gem", 31);
      Prefs().Save();
    }
  }
  std::string seen;
};

// The save made inside the hook goes to the log as well, so an empty log afterwards shows that the
// host tells the game first and checkpoints second. In the other order the value 31 would still
// sit in the log.
TEST_F(WindowHostTest, TheGameHearsEachPauseAndResumeAndItsPauseSaveIsSynced) {
  auto* saver = session.world().CreateObject("saver")->AddComponent<PauseSaver>();
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(saver->seen, "pause;");
  EXPECT_EQ(std::filesystem::file_size(dir.File("prefs.db-wal")), 0u) << "what the game saved is checkpointed";
  EXPECT_EQ(Prefs().GetInt("Gem"), 31);
  Window(SDL_WINDOWEVENT_MINIMIZED);  // still paused: no second pause
  // Lost focus and minimising are separate reasons to pause. Focus coming back removes one, and
  // the game resumes only when the window is restored too.
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(saver->seen, "pause;") << "minimised: still paused";
  Window(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(saver->seen, "pause;resume;");
  Window(SDL_WINDOWEVENT_RESTORED);  // already running
  EXPECT_EQ(saver->seen, "pause;resume;");
}

TEST_F(WindowHostTest, MMutesAndSavesTheChoiceOtherKeysNeedDebug) {
  Key(SDLK_m, true);
  // The press does the toggling; if the release did so as well, the sound would be back on here.
  Key(SDLK_m, false);
  EXPECT_TRUE(Audio::Muted());
  EXPECT_EQ(Prefs().GetInt("Muted"), 1);
  EXPECT_FALSE(Input::GetKeyDown("M"));  // the host's key, not the game's

  Input::BeginFrame(0.016f);
  Key(SDLK_r, true);
  Key(SDLK_ESCAPE, true);
  Key(SDLK_LEFT, true);
  Key(SDLK_d, true);
  EXPECT_FALSE(Input::GetKeyDown("R")) << "a debug key without --debug";
  EXPECT_TRUE(Input::GetKeyDown("Escape")) << "back always reaches the game";
  EXPECT_TRUE(Input::GetKeyDown("Left")) << "the rush ship steers by the arrow keys";
  EXPECT_TRUE(Input::GetKeyDown("D")) << "and by A/D";
}

TEST_F(WindowHostTest, BTogglesTheBatterySaverAndTheSaveRemembersIt) {
  ASSERT_FALSE(session.BatterySaver());
  Input::BeginFrame(0.016f);
  Key(SDLK_b, true);
  Key(SDLK_b, false);
  EXPECT_TRUE(session.BatterySaver());
  EXPECT_EQ(Prefs().GetInt("BatterySaver"), 1);
  EXPECT_FALSE(Input::GetKeyDown("B")) << "the host's key, not the game's";
  Key(SDLK_b, true);
  EXPECT_FALSE(session.BatterySaver());
  EXPECT_EQ(Prefs().GetInt("BatterySaver"), 0);
  // A third press leaves the saver on, so the sessions below start from a saved 1.
  Key(SDLK_b, true);
  session.Quit();
  Log::CloseFile();
  // The next start reads the saved choice; the option overrides it for one run without saving.
  struct Case {
    std::optional<bool> option;
    bool on;
  } cases[] = {{std::nullopt, true}, {false, false}, {std::nullopt, true}};
  // The third case proves that the override was not saved: had the second run stored its false,
  // this one would start with the saver off.
  for (const Case& c : cases) {
    Session next;
    Options o;
    o.dataDir = dir.path().string();
    o.batterySaver = c.option;
    std::string err;
    ASSERT_TRUE(next.Start(o, {}, err)) << err;
    EXPECT_EQ(next.BatterySaver(), c.on);
    next.Quit();
    Log::CloseFile();
  }
}

TEST_F(WindowHostTest, F11AndAltEnterToggleFullscreen) {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain fullscreen bit, so a non-zero result covers
  // both kinds of fullscreen.
  auto full = [&] { return (SDL_GetWindowFlags(host.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; };
  ASSERT_FALSE(full());
  Key(SDLK_F11, true);
  EXPECT_TRUE(full());
  Key(SDLK_F11, false);
  Key(SDLK_RETURN, true, KMOD_LALT);
  EXPECT_FALSE(full());
  Input::BeginFrame(0.016f);
  Key(SDLK_RETURN, true, KMOD_LALT);
  EXPECT_FALSE(Input::GetKeyDown("Return")) << "the toggle is the host's, not the game's";
}

// The quit is complete when HandleEvent returns; no further frame is run for it.
TEST_F(WindowHostTest, ClosingTheWindowIsAnOrderlyQuit) {
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(session.QuitDone());
}

}  // namespace
}  // namespace ff::host
