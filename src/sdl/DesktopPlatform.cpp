#include "sdl/DesktopPlatform.h"

#include <SDL.h>

#include "engine/Log.h"
#include "sdl/FrameMath.h"
#include "sdl/SdlAudio.h"

void DesktopPlatform::PlayClip(const std::string& clip) {
  if (audio_) audio_->Play(clip);
}

void DesktopPlatform::StopClip(const std::string& clip) {
  if (audio_) audio_->Stop(clip);
}

bool DesktopPlatform::OpenURL(const std::string& url) {
  // The same rule as the game's own check: web links and the store's address.
  if (!IsOpenableLink(url)) {
    Debug::LogWarning("not opening \"" + url + "\": not a link the game opens");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Debug::LogWarning("cannot open \"" + url + "\": " + SDL_GetError());
    return false;
  }
  return true;
}
