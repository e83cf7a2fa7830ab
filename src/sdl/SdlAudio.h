#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The four sound effects played through an SDL audio device. The clips are
// synthesized when the device first opens, at the device's own rate. Without a
// device every call is a silent no-op: the game goes on without sound.
//
// An open device keeps a thread waking every buffer (about 86 times a second)
// even when it only plays silence. So after kQuietSeconds without a sound the
// device is closed, and the next sound opens it again (on the desktop; a page
// keeps its device, which a browser only starts after a click).
class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Far longer than any clip: a device this quiet plays nothing.
  static constexpr double kQuietSeconds = 20;

  // False when there is no usable device; nothing is reported.
  bool Open();
  // Restarts the clip from its beginning; unknown names are ignored.
  void Play(const std::string& clip);
  void Stop(const std::string& clip);
  // Once a frame, with the frame's real time in seconds: closes the device
  // after kQuietSeconds without a sound.
  void Tick(double now);
  // The real time by which Tick must run to close the device after a quiet
  // spell; none when no device is open (or a page's, which stays open).
  std::optional<double> NextCloseTime() const;
  void Close();
  bool IsOpen() const { return device_ != 0; }
  // Closed after a quiet spell, to open again for the next sound.
  bool IsResting() const { return resting_; }

 private:
  struct Voice {
    std::vector<int16_t> samples;
    size_t position = 0;
    bool playing = false;
  };

  static void Callback(void* self, Uint8* stream, int length);
  void Mix(int16_t* out, int frames);

  bool OpenDevice();
  void CloseDevice();

  SDL_AudioDeviceID device_ = 0;
  int channels_ = 1;
  int rate_ = 0;  // the rate the clips were made at
  bool resting_ = false;
  bool played_ = false;  // a sound since the last Tick
  double lastSound_ = 0;
  // Filled before the device starts and never resized while it runs, so
  // the callback only reads the map; positions change under the device lock.
  std::map<std::string, Voice> voices_;
};
