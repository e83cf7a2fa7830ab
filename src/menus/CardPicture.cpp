/*
 * Gives an image the sprite the game manager names for its suit and rank, and marks the scene
 * dirty only when the sprite really changes.
 */
#include "menus/CardPicture.h"

#include "engine/Scene.h"
#include "round/GameManger.h"

void CardPicture::RefreshAll(Scene& scene) {
  for (CardPicture* picture : scene.FindObjectsOfType<CardPicture>()) picture->Refresh();
}

void CardPicture::Refresh() {
  const GameManger* gm = GameManger::Instance();
  if (!Picture || !gm) return;
  const std::string& sprite = gm->GetSpriteByCardType(Suit, Rank);
  if (sprite.empty() || Picture->sprite == sprite) return;
  Picture->sprite = sprite;
  if (Scene* scene = gameObject->scene()) scene->dirty = true;
}
