#pragma once
// The sound manager: named sounds of the group "General". The host plugs in a backend that
// plays them; without one, calls are recorded only (headless runs and tests). Main thread only:
// nothing here is locked.
#include <string>
#include <string_view>
#include <vector>

namespace ff {

/// What the host implements to make sounds heard. Called only from Audio, on the main thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// A name it does not know is its to report (the SDL host logs it once per name) and skip.
  virtual void Play(std::string_view name, bool loop) = 0;
  virtual void StopAll() = 0;
  virtual void SetMuted(bool muted) = 0;
  /// The player's levels, 0..1 each: music for looping sounds, sound for the rest. Mute stays
  /// on top of them. A backend without levels of its own ignores them.
  virtual void SetVolumes(float music, float sound) {
    (void)music;
    (void)sound;
  }
};

class Audio {
 public:
  /// Recorded in the history, then played once by the backend unless muted; an unknown name
  /// is the backend's to report. No sound at all without a backend.
  static void Play(std::string_view name);
  /// As Play, looping until StopAll; a new loop replaces the one playing. Unlike Play it
  /// reaches the backend while muted (the backend plays it silent), so it is heard on unmute.
  static void PlayLoop(std::string_view name);
  /// Stops every sound the backend plays; the history is kept.
  static void StopAll();
  /// Passed on to the backend (and to one plugged in later); not saved here.
  static void SetMuted(bool muted);
  static bool Muted();
  /// The player's levels, clamped to 0..1 (1 until set), passed on to the backend (and to one
  /// plugged in later); not saved here. Music is the looping sounds, sound the rest.
  static void SetMusicVolume(float volume);
  static void SetSoundVolume(float volume);
  static float MusicVolume();
  static float SoundVolume();
  /// Not owned: backend must outlive its use, until SetBackend(nullptr). It is told the
  /// current mute state and levels at once.
  static void SetBackend(AudioBackend* backend);
  /// The names the current world played since its last ClearHistory, oldest first, at most the
  /// last 256, for tests (outside any world: one detached history). The backend and the mute
  /// switch are the device's, shared. The vector lives as long as that world; every Play and
  /// PlayLoop changes it.
  static const std::vector<std::string>& History();
  static void ClearHistory();
};

}  // namespace ff
