// The SDL_mixer backend on SDL's dummy audio driver, and without any audio at all.
#include "host/sdl/mixer_audio.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "host/synth.h"
#include "platform/log.h"

namespace ff::host {
namespace {

TEST(MixerAudio, PlaysEverySynthesizedSoundOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MixerAudio audio;
  ASSERT_TRUE(audio.Open());
  EXPECT_EQ(audio.SoundCount(), SoundSpecs().size());
  for (const auto& s : SoundSpecs()) audio.Play(s.name, s.loop);
  Log::StartCapture();
  audio.Play("no such sound", false);
  audio.Play("no such sound", false);
  auto lines = Log::StopCapture();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("no such sound") != std::string::npos; }),
            1) << "an unknown name is logged once";
  audio.SetMuted(true);
  audio.Pause(true);
  audio.Pause(false);
  audio.StopAll();
  audio.Close();
  EXPECT_FALSE(audio.IsOpen());
}

TEST(MixerAudio, NoAudioDeviceLeavesTheGameSilentNotStopped) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MixerAudio audio;
  Log::StartCapture();
  EXPECT_FALSE(audio.Open());
  Log::StopCapture();
  EXPECT_TRUE(Log::Captured("playing silent"));
  audio.Play("click", false);  // harmless
  audio.StopAll();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace ff::host
