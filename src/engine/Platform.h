#pragma once
#include <string>
#include <vector>

#include "engine/Log.h"

// The links the game hands to the platform's opener: an http:// or https://
// address, or a store address "market://details?id=" followed by an
// identifier of letters, digits, '.' and '_'. No space or control character
// anywhere: the opener passes the link on as one argument and must not be
// able to read it as several, or as something other than a link.
inline bool IsOpenableLink(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  auto startsWith = [&](const std::string& prefix) {
    if (url.size() <= prefix.size()) return false;  // a scheme alone names nothing
    for (size_t i = 0; i < prefix.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(url[i]);
      if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != static_cast<unsigned char>(prefix[i])) return false;
    }
    return true;
  };
  if (startsWith("http://") || startsWith("https://")) return true;
  const std::string store = "market://details?id=";
  if (url.size() <= store.size() || url.compare(0, store.size(), store) != 0) return false;
  for (size_t i = store.size(); i < url.size(); ++i) {
    char c = url[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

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
  // The game's way to open a link: a link IsOpenableLink refuses never
  // reaches the opener and writes one log line. False when refused or when
  // the opener failed (the opener logs its own failure).
  bool OpenLink(const std::string& url) {
    if (!IsOpenableLink(url)) {
      Debug::LogWarning("refused to open the link \"" + url + "\"");
      return false;
    }
    return OpenURL(url);
  }
  // Tells the front end that the art of a skin may be dropped or built.
  virtual void UnloadUnusedAssets() { ++unloadCount; }

  std::vector<std::string> played, stopped, opened;
  bool quitRequested = false;
  int unloadCount = 0;

  static Platform& Current();
  static void Set(Platform* platform);  // nullptr restores the recording default
};
