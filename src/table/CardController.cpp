#include "table/CardController.h"

#include "cards/Player.h"
#include "common/Durations.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "round/GameManger.h"

void CardController::Awake() {
  if (!GroupMarks.empty()) usingMark = GroupMarks.front();
  if (FaceDownRenderer && FaceUpRenderer) SetCardStatus(::CardStatus::FaceDown);
}

// Every arrangement sets the group of every card in the hand, mostly to what it
// already was: a mark name already in place is not copied again.
void CardController::SetGroupID(int32_t value) {
  groupID = value;
  if (value < 0 || static_cast<size_t>(value) >= GroupMarks.size()) return;
  const std::string& mark = GroupMarks[static_cast<size_t>(value)];
  if (usingMark != mark) usingMark = mark;
}

void CardController::SetGroup(CardGroup value) {
  group = value;
  if (!GroupMark) return;
  if (value == CardGroup::DeadWood) {
    GroupMark->color = DeadWoodGroupColor;
    return;
  }
  if (cardStatus == ::CardStatus::FaceUp) GroupMark->color = SetAndRunColor;
  if (GroupMark->sprite != usingMark) GroupMark->sprite = usingMark;
}

void CardController::SetCardStatus(::CardStatus value) {
  cardStatus = value;
  if (FaceUpRenderer) FaceUpRenderer->enabled = false;
  if (FaceDownRenderer) FaceDownRenderer->enabled = false;
  if (GroupMark) GroupMark->color = DeadWoodGroupColor;
  SpriteRenderer* shown = value == ::CardStatus::FaceDown ? FaceDownRenderer : FaceUpRenderer;
  if (shown) {
    shown->enabled = true;
    if (ShadowRenderer) ShadowRenderer->sprite = shown->sprite;
  }
  if (gameObject && gameObject->scene()) gameObject->scene()->dirty = true;
}

void CardController::SetCard(const ::Card* value) {
  card = value;
  RefeshCardUI();
}

void CardController::ShowCardGroup() {
  if (GroupMark) GroupMark->color = SetAndRunColor;
}

void CardController::ResetCardController() {
  if (currentTweener) currentTweener->Kill();
  currentTweener.reset();
  SetGroup(CardGroup::DeadWood);
  SetCardStatus(::CardStatus::FaceDown);
  CanSelect = false;
  card = nullptr;
}

void CardController::RefeshCardUI() {
  if (!card) return;
  if (GameManger* gm = GameManger::Instance()) SetSprieCard(gm->GetSpriteByCardType(card->Suit, card->Rank()));
}

void CardController::SetSprieCard(const std::string& sprite) {
  if (FaceUpRenderer) FaceUpRenderer->sprite = sprite;
  if (ShadowRenderer) ShadowRenderer->sprite = sprite;
}

// A flight still running when the next starts keeps running beside it; the later one wins.
void CardController::MoveTo(Vector3 pos, std::function<void()> onComplete) {
  currentTweener = Tween::Move(&gameObject->transform, pos, kCardFlightSeconds);
  if (onComplete) currentTweener->OnComplete(std::move(onComplete));
}

void CardController::MoveTo(Vector3 pos, TweenJoinHandle join) {
  currentTweener = Tween::Move(&gameObject->transform, pos, kCardFlightSeconds);
  if (join) currentTweener->JoinCompletion(std::move(join));
}

void CardController::Update() {
  // Only a press on a card that may be picked matters; every other frame ends here.
  if (!CanSelect || !Input::PointerDown()) return;
  GameManger* gm = GameManger::Instance();
  if (gm->CurrentState() != GameState::Playing) return;
  if (UiEvents::IsPointerOverScreen()) return;  // a screen over the table takes the touch
  hit = Physics::Raycast(Input::pointerPosition());
  if (!hit || hit.gameObject() != gameObject) return;
  Player* current = gm->CurrentPlayerCanPlay();
  if (current && !current->AI) current->Discard(this, nullptr);
}
