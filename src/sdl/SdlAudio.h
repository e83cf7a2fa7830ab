#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The four sound effects played through an SDL audio device. The clips are
// synthesized when the device opens, at the device's own rate. Without a
// device every call is a silent no-op: the game goes on without sound.
class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // False when there is no usable device; nothing is reported.
  bool Open();
  // Restarts the clip from its beginning; unknown names are ignored.
  void Play(const std::string& clip);
  void Stop(const std::string& clip);
  void Close();
  bool IsOpen() const { return device_ != 0; }

 private:
  struct Voice {
    std::vector<int16_t> samples;
    size_t position = 0;
    bool playing = false;
  };

  static void Callback(void* self, Uint8* stream, int length);
  void Mix(int16_t* out, int frames);

  SDL_AudioDeviceID device_ = 0;
  int channels_ = 1;
  // Filled before the device starts and never resized while it runs, so
  // the callback only reads the map; positions change under the device lock.
  std::map<std::string, Voice> voices_;
};
