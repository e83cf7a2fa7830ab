/*
 * Plays and stops the sound effects by handing the clip name of the matching source to the
 * platform. The sound switch blocks only playing, so an effect can still be stopped while it is
 * off.
 */
#include "services/SoundManager.h"

#include "engine/Platform.h"

void AudioSource::Play() const { Platform::Current().PlayClip(clip); }
void AudioSource::Stop() const { Platform::Current().StopClip(clip); }

const AudioSource* SoundManager::SourceOf(SoundItem soundName) const {
  switch (soundName) {
    case SoundItem::Click:
      return &SoundItemClick;
    case SoundItem::Deal:
      return &SoundItemDeal;
    case SoundItem::Flip:
      return &SoundItemFlip;
    case SoundItem::TouchCard:
      return &SoundItemTouchCard;
  }
  // Reached by a value outside the enum, so callers check for null.
  return nullptr;
}

void SoundManager::PlaySoundEffect(SoundItem soundName) {
  if (!SoundOn) return;
  const AudioSource* s = SourceOf(soundName);
  if (!s) return;
  s->Stop();
  s->Play();
}

void SoundManager::StopSoundEffect(SoundItem soundName) {
  if (const AudioSource* s = SourceOf(soundName)) s->Stop();
}
