#pragma once
// ff::AudioBackend over SDL_mixer, playing the synthesized sounds. An audio device that cannot
// be opened leaves the game silent, never stopped.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace ff::host {

class MixerAudio : public AudioBackend {
 public:
  MixerAudio() = default;
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the device and synthesizes every sound. False (logged) when there is no audio.
  bool Open();
  void Close();
  bool IsOpen() const { return open_; }

  void Play(std::string_view name, bool loop) override;
  void StopAll() override;
  void SetMuted(bool muted) override;
  void SetVolumes(float music, float sound) override;
  // While the window has no focus.
  void Pause(bool paused);

  size_t SoundCount() const { return sounds_.size(); }

 private:
  struct Sound {
    std::string name;
    Mix_Chunk* chunk = nullptr;
  };
  std::vector<Sound> sounds_;
  std::vector<std::string> unknownLogged_;
  bool open_ = false;
  bool muted_ = false;
  float music_ = 1;  // the looping channel's level
  float sound_ = 1;  // every other channel's
  void ApplyVolumes();
};

}  // namespace ff::host
