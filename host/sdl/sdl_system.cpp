/*
 * Hands addresses and clipboard text to SDL; a failed call is logged with SDL's error text, and a
 * failed OpenURL also returns false.
 */
#include "host/sdl/sdl_system.h"

#include <SDL.h>

#include "platform/log.h"

namespace ff::host {

bool SdlSystem::OpenURL(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Error(std::string("OpenURL: ") + SDL_GetError());
    return false;
  }
  return true;
}

void SdlSystem::SetClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) Log::Error(std::string("clipboard: ") + SDL_GetError());
}

}  // namespace ff::host
