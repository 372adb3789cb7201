#include "platform/audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"

namespace {

struct Recording : ff::AudioBackend {
  std::vector<std::string> played;  // "name" or "name (loop)"
  bool muted = false;
  void Play(std::string_view name, bool loop) override {
    played.push_back(std::string(name) + (loop ? " (loop)" : ""));
  }
  void StopAll() override { played.push_back("stop"); }
  void SetMuted(bool m) override { muted = m; }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { ff::Audio::SetBackend(&backend); }
  void TearDown() override {
    ff::Audio::SetMuted(false);
    ff::Audio::SetBackend(nullptr);
  }
  ff::World world;
  Recording backend;
};

// A loop started while muted (the run's music with the game muted) must be playing, silently,
// so that unmuting brings it back; a one-shot sound while muted is simply not played.
TEST_F(AudioTest, ALoopStartedWhileMutedIsHeardAfterUnmuting) {
  ff::Audio::SetMuted(true);
  ff::Audio::PlayLoop("Rush BGM");
  ff::Audio::Play("click");
  EXPECT_TRUE(backend.muted);
  ff::Audio::SetMuted(false);
  EXPECT_FALSE(backend.muted);
  EXPECT_EQ(backend.played, (std::vector<std::string>{"Rush BGM (loop)"}));
  EXPECT_EQ(ff::Audio::History(), (std::vector<std::string>{"Rush BGM", "click"}));
}

TEST_F(AudioTest, APlugInBackendTakesTheMuteInForce) {
  ff::Audio::SetBackend(nullptr);
  ff::Audio::SetMuted(true);
  Recording late;
  ff::Audio::SetBackend(&late);
  EXPECT_TRUE(late.muted);
  ff::Audio::SetBackend(&backend);
}

}  // namespace
