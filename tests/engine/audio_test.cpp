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
  float music = -1, sound = -1;  // the last levels told
  void SetVolumes(float m, float s) override {
    music = m;
    sound = s;
  }
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override { ff::Audio::SetBackend(&backend); }
  void TearDown() override {
    ff::Audio::SetMuted(false);
    ff::Audio::SetMusicVolume(1);
    ff::Audio::SetSoundVolume(1);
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

// The player's levels reach the backend clamped to 0..1, each on its own, and a backend plugged in
// later is told them at once.
TEST_F(AudioTest, LevelsAreClampedAndReachTheBackendNowAndWhenPluggedIn) {
  struct Case {
    float asked, kept;
  } cases[] = {{0.7f, 0.7f}, {0, 0}, {1, 1}, {-0.5f, 0}, {3, 1}};
  for (const Case& c : cases) {
    ff::Audio::SetMusicVolume(c.asked);
    EXPECT_FLOAT_EQ(ff::Audio::MusicVolume(), c.kept) << c.asked;
    EXPECT_FLOAT_EQ(backend.music, c.kept) << c.asked;
    ff::Audio::SetSoundVolume(c.asked);
    EXPECT_FLOAT_EQ(ff::Audio::SoundVolume(), c.kept) << c.asked;
    EXPECT_FLOAT_EQ(backend.sound, c.kept) << c.asked;
  }
  ff::Audio::SetMusicVolume(0.3f);
  ff::Audio::SetSoundVolume(0.6f);
  EXPECT_FLOAT_EQ(backend.music, 0.3f) << "music apart from sound";
  Recording later;
  ff::Audio::SetBackend(&later);
  EXPECT_FLOAT_EQ(later.music, 0.3f);
  EXPECT_FLOAT_EQ(later.sound, 0.6f);
  ff::Audio::SetMuted(true);
  EXPECT_FLOAT_EQ(ff::Audio::SoundVolume(), 0.6f) << "mute sits on top of the levels";
  ff::Audio::SetBackend(&backend);
}

}  // namespace
