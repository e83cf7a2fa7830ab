/*
 * Mirrors the round's deal fingerprint into a text label on every update, writing it and marking
 * the scene dirty only when the line has changed.
 */
#include "screens/DealFingerprintLabel.h"

#include "engine/Scene.h"
#include "engine/UI.h"
#include "round/GameManger.h"

std::string DealFingerprintLabel::TextFor(const std::string& fingerprint) {
  return fingerprint.empty() ? "" : "deal " + fingerprint;
}

void DealFingerprintLabel::Update() {
  if (!Label) return;
  const std::string text = TextFor(GameManger::Instance()->dealFingerprint);
  if (Label->text == text) return;
  Label->text = text;
  if (Scene* s = Scene::Current()) s->dirty = true;
}
