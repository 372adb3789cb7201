#pragma once
// The game's sounds, synthesized at start-up: nothing is downloaded or shipped.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ff::host {

constexpr int kSynthRate = 44100;  // mono, signed 16-bit

struct SoundSpec {
  std::string_view name;
  bool loop;
};
// Every named sound of the group "General".
std::span<const SoundSpec> SoundSpecs();

// PCM of a named sound; empty for an unknown name. Looping tracks join seamlessly end to start.
std::vector<int16_t> SynthesizeSound(std::string_view name);

// A RIFF/WAVE file image of mono 16-bit PCM, for SDL_mixer to load from memory.
std::vector<uint8_t> MakeWav(std::span<const int16_t> pcm, int rate = kSynthRate);

}  // namespace ff::host
