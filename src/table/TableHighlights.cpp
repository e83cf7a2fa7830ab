/*
 * Shows each frame what the user may do: rings around the piles that can be drawn from, and a
 * raised card under the pointer during the discard step. The rings follow the game state directly,
 * while the lift remembers its card, the last pointer place and the last step between frames.
 */
#include "table/TableHighlights.h"

#include "cards/Player.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "round/GameManger.h"
#include "table/CardController.h"
#include "table/StockController.h"

GameObject* UIRaycast(Scene& scene, Vector2 canvasPoint);

namespace {
// The user's draw step, the way the piles' own touch test sees it.
bool UserDrawStep() {
  GameManger* gm = GameManger::Instance();
  if (!gm || !gm->Player_1 || gm->Player_1->AI || gm->IsPauseGame()) return false;
  if (gm->CurrentState() != GameState::Playing || gm->CurrentPlayerCanPlay() != gm->Player_1) return false;
  return gm->Player_1->State() == PlayerState::Drawing;
}

void Show(SpriteRenderer* ring, bool value) {
  // Returns when nothing changes, so the scene is marked dirty only when a ring really switches.
  if (!ring || ring->enabled == value) return;
  ring->enabled = value;
  if (Scene* s = ring->gameObject->scene()) s->dirty = true;
}
}  // namespace

bool TableHighlights::UserMayDrawStock() {
  GameManger* gm = GameManger::Instance();
  // UserDrawStep must come first: it is false without a GameManger, so the calls after it never
  // meet a null pointer.
  return UserDrawStep() && !gm->CanPass() && !gm->faceDownCards.empty();
}

bool TableHighlights::UserMayDrawUpcard() { return UserDrawStep() && !GameManger::Instance()->faceUpCards.empty(); }

void TableHighlights::Update() {
  Show(StockRing, UserMayDrawStock());
  Show(UpcardRing, UserMayDrawUpcard());
  UpdateLift();
}

void TableHighlights::UpdateLift() {
  GameManger* gm = GameManger::Instance();
  Scene* scene = gameObject->scene();
  const Vector2 pointer = scene->input.pointerPosition;
  const bool discardStep = gm && gm->Player_1 && !gm->Player_1->AI && gm->CurrentState() == GameState::Playing &&
                           gm->CurrentPlayerCanPlay() == gm->Player_1 &&
                           gm->Player_1->State() == PlayerState::Discarding;
  // With the pointer still and the step unchanged, the card already lifted stays the candidate.
  CardController* under = lifted_;
  if (!discardStep) {
    under = nullptr;
  } else if (!(pointer == lastPointer_) || !wasDiscardStep_) {
    // One ray cast when the pointer moves or the step begins, not one a frame.
    under = nullptr;
    // Anything of the UI under the pointer hides the cards behind it. This test takes a canvas
    // point, the ray cast below a screen point.
    if (!UIRaycast(*scene, scene->ScreenToCanvas(pointer))) {
      RaycastHit hit = Physics::Raycast(pointer);
      if (hit) under = hit.gameObject()->GetComponent<CardController>();
    }
  }
  lastPointer_ = pointer;
  wasDiscardStep_ = discardStep;
  // Tested every frame, even without a new ray cast, so a card that stops being selectable comes
  // down at once.
  if (under && !under->CanSelect) under = nullptr;
  if (under == lifted_) return;
  // Raise adds to the offsets, so each lift needs one equal lowering: 0.22 up, then 0.22 down.
  // LiftHeight must not change while a card is up.
  if (lifted_) Raise(lifted_, -LiftHeight);
  lifted_ = under;
  if (lifted_) Raise(lifted_, LiftHeight);
}

// The pictures move, the card and its touch area stay: the pointer keeps finding it.
void TableHighlights::Raise(CardController* card, float height) {
  for (SpriteRenderer* r : {card->FaceUpRenderer, card->FaceDownRenderer, card->GroupMark})
    if (r) r->offset.y += height;
  if (Scene* s = card->gameObject->scene()) s->dirty = true;
}
