// The SDL_mixer backend on SDL's dummy audio driver, and without any audio at all.
#include "host/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>

#include "host/synth.h"
#include "platform/log.h"

namespace ff::host {
namespace {

TEST(MixerAudio, PlaysEverySynthesizedSoundOnTheDummyDriver) {
  // SDL reads this variable when its audio starts, so it must be set before Open.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudio audio;
  ASSERT_TRUE(audio.Open());
  EXPECT_EQ(audio.SoundCount(), SoundSpecs().size());
  for (const auto& s : SoundSpecs()) audio.Play(s.name, s.loop);
  // Capture starts after the known sounds were played, and the unknown name is asked for twice to
  // show that the second request logs nothing.
  Log::StartCapture();
  audio.Play("no such sound", false);
  audio.Play("no such sound", false);
  auto lines = Log::StopCapture();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("no such sound") != std::string::npos; }),
            1) << "an unknown name is logged once";
  // The looping track holds its channel whatever the effects do.
  ASSERT_GE(Mix_Playing(-1), 1);
  // Volume -1 only queries, and channel -1 gives the average over the channels. An average at the
  // maximum or at 0 therefore means that each channel is there.
  EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
  audio.SetMuted(true);
  EXPECT_EQ(Mix_Volume(-1, -1), 0) << "muted: every channel at volume 0";
  audio.SetMuted(false);
  EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
  audio.Pause(true);
  // SDL_mixer still counts a paused channel as playing, so the two numbers match.
  EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "every playing channel is paused";
  EXPECT_GE(Mix_Paused(-1), 1);
  audio.Pause(false);
  EXPECT_EQ(Mix_Paused(-1), 0);
  EXPECT_GE(Mix_Playing(-1), 1) << "resumed, not stopped";
  audio.StopAll();
  EXPECT_EQ(Mix_Playing(-1), 0);
  audio.Close();
  EXPECT_FALSE(audio.IsOpen());
}

TEST(MixerAudio, MuteSetBeforeTheDeviceOpensHoldsOnceItIs) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudio audio;
  audio.SetMuted(true);  // the saved setting, applied before the window opens the audio
  ASSERT_TRUE(audio.Open());
  // The mute was requested before there were channels to silence, so Open has to apply it.
  EXPECT_EQ(Mix_Volume(-1, -1), 0);
  audio.Play("Rush BGM", true);
  audio.Play("click", false);
  EXPECT_EQ(Mix_Volume(-1, -1), 0) << "sounds started while muted are silent";
  audio.SetMuted(false);
  EXPECT_EQ(Mix_Volume(-1, -1), MIX_MAX_VOLUME);
  audio.Close();
}

// The music is the looping channel (0), the sound every other; levels set before the device opens
// hold once it does, and mute sits on top of them.
TEST(MixerAudio, MusicAndSoundLevelsSetTheirOwnChannels) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudio audio;
  audio.SetVolumes(0.5f, 0.25f);
  ASSERT_TRUE(audio.Open());
  const int music = static_cast<int>(std::lround(0.5f * MIX_MAX_VOLUME));
  const int sound = static_cast<int>(std::lround(0.25f * MIX_MAX_VOLUME));
  EXPECT_EQ(Mix_Volume(0, -1), music);
  EXPECT_EQ(Mix_Volume(1, -1), sound);
  EXPECT_EQ(Mix_Volume(15, -1), sound);
  audio.SetMuted(true);
  EXPECT_EQ(Mix_Volume(0, -1), 0);
  EXPECT_EQ(Mix_Volume(1, -1), 0);
  audio.SetVolumes(1, 0);
  EXPECT_EQ(Mix_Volume(0, -1), 0) << "still muted";
  audio.SetMuted(false);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
  EXPECT_EQ(Mix_Volume(1, -1), 0);
  audio.Close();
}

TEST(MixerAudio, NoAudioDeviceLeavesTheGameSilentNotStopped) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MixerAudio audio;
  Log::StartCapture();
  EXPECT_FALSE(audio.Open());
  Log::StopCapture();
  // The captured lines can still be searched after the capture has stopped.
  EXPECT_TRUE(Log::Captured("playing silent"));
  audio.Play("click", false);  // harmless
  audio.StopAll();
  // The environment belongs to the whole process, so a working driver is put back for later tests.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace ff::host
