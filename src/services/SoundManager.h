#pragma once
#include <string>

#include "common/Singleton.h"

enum class SoundItem : int32_t { Click = 0, Deal = 1, Flip = 2, TouchCard = 3 };

// An audio source playing one clip through the platform.
struct AudioSource {
  std::string clip;
  void Play() const;
  void Stop() const;
};

// The four sound effects and the sound switch.
class SoundManager : public Singleton<SoundManager> {
 public:
  AudioSource SoundItemClick{"Click"};
  AudioSource SoundItemDeal{"Deal"};
  AudioSource SoundItemFlip{"Flip"};
  AudioSource SoundItemTouchCard{"TouchCard"};
  bool SoundOn = true;

  void PlaySoundEffect(SoundItem soundName);
  void StopSoundEffect(SoundItem soundName);

 private:
  const AudioSource* SourceOf(SoundItem soundName) const;
};
