#include "platform/audio.h"

#include "platform/scene.h"

namespace ff {
namespace {
AudioBackend* g_backend = nullptr;
bool g_muted = false;
float g_music = 1;
float g_sound = 1;
float Clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }  // NaN reads as 0
struct AudioHistory {
  std::vector<std::string> names;
};
// The current world's history; outside any world, a detached one no world sees.
std::vector<std::string>& Hist() {
  if (World* w = World::Current()) return w->Service<AudioHistory>().names;
  static AudioHistory detached;
  return detached.names;
}
constexpr size_t kHistoryCap = 256;  // bounded: long runs must not grow it
void Record(std::string_view name) {
  auto& h = Hist();
  if (h.size() >= kHistoryCap) h.erase(h.begin());
  h.emplace_back(name);
}
}  // namespace

void Audio::Play(std::string_view name) {
  Record(name);
  if (g_backend && !g_muted) g_backend->Play(name, false);
}
void Audio::PlayLoop(std::string_view name) {
  Record(name);
  // Started even while muted: the backend keeps it silent, and an unmute must bring it back.
  if (g_backend) g_backend->Play(name, true);
}
void Audio::StopAll() {
  if (g_backend) g_backend->StopAll();
}
void Audio::SetMuted(bool muted) {
  g_muted = muted;
  if (g_backend) g_backend->SetMuted(muted);
}
bool Audio::Muted() { return g_muted; }
void Audio::SetMusicVolume(float volume) {
  g_music = Clamp01(volume);
  if (g_backend) g_backend->SetVolumes(g_music, g_sound);
}
void Audio::SetSoundVolume(float volume) {
  g_sound = Clamp01(volume);
  if (g_backend) g_backend->SetVolumes(g_music, g_sound);
}
float Audio::MusicVolume() { return g_music; }
float Audio::SoundVolume() { return g_sound; }
void Audio::SetBackend(AudioBackend* backend) {
  g_backend = backend;
  if (g_backend) {
    g_backend->SetVolumes(g_music, g_sound);
    g_backend->SetMuted(g_muted);
  }
}
const std::vector<std::string>& Audio::History() { return Hist(); }
void Audio::ClearHistory() { Hist().clear(); }

}  // namespace ff
