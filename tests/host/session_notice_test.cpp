// The host's own keys show what they did: M and B each put a toast over the game, in both hosts
// (the session answers those keys for both).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/session.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/view.h"
#include "tests/support/temp_dir.h"

namespace ff::host {
namespace {

class SessionNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    Audio::SetMuted(false);
    o_.headless = true;
    o_.dataDir = (dir_.path() / "data").string();
    o_.seed = 5;
    o_.frameTime = 0.25;
    o_.batterySaver = false;
    s_ = std::make_unique<Session>();
    std::string error;
    ASSERT_TRUE(s_->Start(o_, {}, error)) << error;
  }
  void TearDown() override {
    s_.reset();
    Audio::SetMuted(false);
    Log::SetStderr(true);
  }
  // Long enough for any toast showing to have gone.
  void Wait(float seconds) {
    for (float t = 0; t < seconds; t += 0.25f) {
      Input::BeginFrame(0.25f);
      s_->Frame(0.25f);
    }
  }

  test::TempDir dir_;
  Options o_;
  std::unique_ptr<Session> s_;
};

TEST_F(SessionNotice, EachHostKeyToastsWhatItSwitched) {
  struct Press {
    const char* key;
    const char* toast;
  } presses[] = {
      {"M", "Sound off"},
      {"M", "Sound on"},
      {"B", "Battery saver on: 30 fps"},
      {"B", "Battery saver off"},
  };
  ViewSystem* views = ViewSystem::Instance();
  ASSERT_NE(views, nullptr);
  EXPECT_FALSE(views->CurrentToast().visible) << "nothing to say before a key";
  for (const auto& p : presses) {
    ASSERT_TRUE(s_->HostKey(p.key)) << p.key;
    Wait(0.5f);
    const ViewSystem::ToastState t = views->CurrentToast();
    EXPECT_TRUE(t.visible) << p.toast;
    EXPECT_EQ(std::string(t.text), p.toast);
    Wait(3);
    EXPECT_FALSE(views->CurrentToast().visible) << p.toast << " went away";
  }
  EXPECT_FALSE(Audio::Muted());
  EXPECT_FALSE(s_->BatterySaver());
}

}  // namespace
}  // namespace ff::host
