/*
 * Plays clips through an SDL callback that adds up the voices marked as playing. Play and Stop set
 * a voice's position and flag under the device lock, and the callback advances it from there. The
 * object is closed, open or resting: Tick takes it from open to resting after a quiet spell, Play
 * or Open brings the device back, and Close gives up the clips and the audio subsystem as well.
 */
#include "sdl/SdlAudio.h"

#include <algorithm>
#include <cstring>

#include "sdl/art/Sounds.h"

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open() {
  if (device_ != 0) return true;
  // Resting keeps the subsystem initialised, so a second init here would leave the count one too
  // high after Close.
  if (resting_) return OpenDevice();
  // Counted by SDL: balanced by the quit in Close() or below.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (!OpenDevice()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool SdlAudio::OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;  // about 12 ms: a click follows the tap closely
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Rate and channel count may differ from the request, so both are read back from have; the
  // format may not, since Mix writes 16-bit samples.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) return false;
  channels_ = std::max<int>(1, have.channels);
  // The callback is not running yet: the clips may be made again.
  if (have.freq != rate_) {
    voices_.clear();
    for (const std::string& name : art::ClipNames()) voices_[name].samples = art::SynthesizeClip(name, have.freq);
    rate_ = have.freq;
  }
  // A voice cut off when the device closed would otherwise resume in the middle of its clip.
  for (auto& entry : voices_) entry.second.playing = false;
  device_ = device;
  resting_ = false;
  played_ = true;  // the quiet spell starts at the next tick
  // SDL opens the device paused, so the callback first runs here, after the channel count and
  // clips are in place.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Play(const std::string& clip) {
  if (resting_ && !OpenDevice()) return;
  if (device_ == 0) return;
  auto found = voices_.find(clip);
  if (found == voices_.end()) return;
  played_ = true;
  SDL_LockAudioDevice(device_);
  found->second.position = 0;
  found->second.playing = true;
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Stop(const std::string& clip) {
  if (device_ == 0) return;
  auto found = voices_.find(clip);
  if (found == voices_.end()) return;
  SDL_LockAudioDevice(device_);
  found->second.playing = false;
  found->second.position = 0;
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Tick(double now) {
  // Without a device the quiet spell keeps restarting. With one, a sound seen by the tick at 100 s
  // allows closing from 120 s on.
  if (played_ || device_ == 0) {
    played_ = false;
    lastSound_ = now;
    return;
  }
#ifndef __EMSCRIPTEN__
  if (now - lastSound_ >= kQuietSeconds) {
    CloseDevice();
    resting_ = true;
  }
#endif
}

std::optional<double> SdlAudio::NextCloseTime() const {
#ifdef __EMSCRIPTEN__
  return std::nullopt;
#else
  // After a sound not yet seen by Tick this is early, and Tick counts again.
  if (device_ == 0) return std::nullopt;
  return lastSound_ + kQuietSeconds;
#endif
}

void SdlAudio::CloseDevice() {
  // Closing waits for a running callback to return.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SdlAudio::Close() {
  if (device_ == 0 && !resting_) return;
  if (device_ != 0) CloseDevice();
  resting_ = false;
  voices_.clear();
  rate_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int length) {
  auto* audio = static_cast<SdlAudio*>(self);
  // The length is in bytes over all channels: 2048 bytes in stereo are 512 frames.
  const int frames = length / static_cast<int>(sizeof(int16_t)) / audio->channels_;
  std::memset(stream, 0, static_cast<size_t>(length));
  audio->Mix(reinterpret_cast<int16_t*>(stream), frames);
}

void SdlAudio::Mix(int16_t* out, int frames) {
  for (auto& entry : voices_) {
    Voice& voice = entry.second;
    if (!voice.playing) continue;
    // The min keeps this unsigned subtraction from wrapping if the position lies past the end.
    const size_t left = voice.samples.size() - std::min(voice.position, voice.samples.size());
    const int count = static_cast<int>(std::min<size_t>(left, static_cast<size_t>(frames)));
    const int16_t* source = voice.samples.data() + voice.position;
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < channels_; ++c) {
        int16_t& slot = out[i * channels_ + c];
        // Each mono sample goes to every channel. The sum is clamped, so 30000 + 10000 gives 32767
        // instead of wrapping to a negative value.
        slot = static_cast<int16_t>(std::clamp(slot + source[i], -32768, 32767));
      }
    }
    voice.position += static_cast<size_t>(count);
    if (voice.position >= voice.samples.size()) voice.playing = false;
  }
}
