#pragma once
#include <string>

#include "engine/Platform.h"

class SdlAudio;

// The platform services on the desktop: sound through the audio device
// (silent without one), web links through the desktop's browser, and quitting
// through the front end's loop.
class DesktopPlatform : public Platform {
 public:
  explicit DesktopPlatform(SdlAudio* audio = nullptr) : audio_(audio) {}
  void PlayClip(const std::string& clip) override;
  void StopClip(const std::string& clip) override;
  bool OpenURL(const std::string& url) override;
  void Quit() override { quitRequested = true; }
  void UnloadUnusedAssets() override { unloadRequested = true; }

  bool unloadRequested = false;  // the front end drops unused textures and clears it

 private:
  SdlAudio* audio_;
};
