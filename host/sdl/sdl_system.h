#pragma once
// The system services of a desktop with a window: addresses go to the desktop's browser
// (SDL_OpenURL, which runs xdg-open on Linux), text to the clipboard. Plugged in by the window
// host only: a headless run keeps ff::System's recording behaviour (logged, never launched).
// SDL's video subsystem must be up (the clipboard needs it). Main thread only.
#include <string>

#include "platform/system.h"

namespace ff::host {

class SdlSystem final : public SystemBackend {
 public:
  // SDL_OpenURL cannot tell whether a browser came up: true means it was handed over.
  bool OpenURL(const std::string& url) override;
  void SetClipboard(const std::string& text) override;
};

}  // namespace ff::host
