/*
 * Turns the synthesized sounds into mixer chunks when the device opens, then plays them by name.
 * Open fills the list that Play searches, and Close empties it so that a later Open can build it
 * again. One channel is kept for the looping track and the rest carry effects, which lets music
 * and sound have separate levels. Mute and levels are remembered while closed, and Open applies
 * them.
 */
#include "host/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "host/synth.h"
#include "platform/log.h"

namespace ff::host {

namespace {
constexpr int kChannels = 16;
constexpr int kLoopChannel = 0;  // reserved for the looping track
}  // namespace

MixerAudio::~MixerAudio() { Close(); }

bool MixerAudio::Open() {
  if (open_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Error(std::string("audio: no audio device (") + SDL_GetError() + "); playing silent");
    return false;
  }
  if (Mix_OpenAudio(kSynthRate, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Error(std::string("audio: Mix_OpenAudio failed (") + Mix_GetError() + "); playing silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  // Keeps channel 0 out of the mixer's own pick of a free channel, leaving 15 of the 16 for
  // effects.
  Mix_ReserveChannels(1);
  for (const SoundSpec& spec : SoundSpecs()) {
    std::vector<uint8_t> wav = MakeWav(SynthesizeSound(spec.name));
    // The chunk converts into its own buffer, so wav may go once it is loaded.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
      Log::Error("audio: cannot load sound \"" + std::string(spec.name) + "\": " + Mix_GetError());
      continue;
    }
    sounds_.push_back({std::string(spec.name), chunk});
  }
  // Levels set before opening were only stored; this applies them, and needs open_ to be true
  // already.
  SetMuted(muted_);
  return true;
}

void MixerAudio::Close() {
  if (!open_) return;
  // Playback stops before the chunks are freed, and they are freed while the mixer is still open.
  Mix_HaltChannel(-1);
  for (auto& s : sounds_) Mix_FreeChunk(s.chunk);
  sounds_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

void MixerAudio::Play(std::string_view name, bool loop) {
  if (!open_) return;
  auto it = std::find_if(sounds_.begin(), sounds_.end(), [&](const Sound& s) { return s.name == name; });
  if (it == sounds_.end()) {
    // An unknown name is logged once, even across a Close and a new Open.
    if (std::find(unknownLogged_.begin(), unknownLogged_.end(), name) == unknownLogged_.end()) {
      unknownLogged_.emplace_back(name);
      Log::Error("audio: no sound named \"" + std::string(name) + "\"");
    }
    return;
  }
  if (loop) {
    Mix_HaltChannel(kLoopChannel);
    Mix_PlayChannel(kLoopChannel, it->chunk, -1);
  } else {
    // No free channel: the oldest effect gives way, so a new action is always heard.
    if (Mix_PlayChannel(-1, it->chunk, 0) < 0) {
      int oldest = Mix_GroupOldest(-1);
      if (oldest >= 0 && oldest != kLoopChannel) Mix_PlayChannel(oldest, it->chunk, 0);
    }
  }
}

void MixerAudio::StopAll() {
  if (open_) Mix_HaltChannel(-1);
}

void MixerAudio::SetMuted(bool muted) {
  muted_ = muted;
  ApplyVolumes();
}

void MixerAudio::SetVolumes(float music, float sound) {
  music_ = music;
  sound_ = sound;
  ApplyVolumes();
}

// Channel levels, not chunk levels: a sound already playing follows the slider at once.
void MixerAudio::ApplyVolumes() {
  if (!open_) return;
  auto level = [this](float v) { return muted_ ? 0 : static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); };
  // -1 sets every channel, the looping one too, so its own level must come second: with music 0.5
  // and sound 1, all get 128, then channel 0 gets 64.
  Mix_Volume(-1, level(sound_));
  Mix_Volume(kLoopChannel, level(music_));
}

void MixerAudio::Pause(bool paused) {
  if (!open_) return;
  if (paused) Mix_Pause(-1); else Mix_Resume(-1);
}

}  // namespace ff::host
