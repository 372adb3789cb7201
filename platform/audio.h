#pragma once
// The sound manager: named sounds of the group "General". The host plugs in a backend that
// plays them; without one, calls are recorded only (headless runs and tests).
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(std::string_view name, bool loop) = 0;
  virtual void StopAll() = 0;
  virtual void SetMuted(bool muted) = 0;
};

class Audio {
 public:
  static void Play(std::string_view name);
  static void PlayLoop(std::string_view name);
  static void StopAll();
  static void SetMuted(bool muted);
  static bool Muted();
  static void SetBackend(AudioBackend* backend);
  // The names the current world played since its last ClearHistory, for tests (outside any
  // world: one detached history). The backend and the mute switch are the device's, shared.
  static const std::vector<std::string>& History();
  static void ClearHistory();
};

}  // namespace ff
