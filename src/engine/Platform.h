#pragma once
#include <string>
#include <vector>

// The narrow services the front end provides. The default implementation
// records every call, which is what headless runs and tests use.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual void PlayClip(const std::string& clip) { played.push_back(clip); }
  virtual void StopClip(const std::string& clip) { stopped.push_back(clip); }
  virtual bool OpenURL(const std::string& url) {
    opened.push_back(url);
    return true;
  }
  virtual void Quit() { quitRequested = true; }
  // Tells the front end that the art of a skin may be dropped or built.
  virtual void UnloadUnusedAssets() { ++unloadCount; }

  std::vector<std::string> played, stopped, opened;
  bool quitRequested = false;
  int unloadCount = 0;

  static Platform& Current();
  static void Set(Platform* platform);  // nullptr restores the recording default
};
