/*
 * Runs one pile of the table: a press on it becomes a draw, and a discarded card flies to it and
 * turns into its picture. Update decides whether the press is meant for this pile, then OnDrawing
 * checks whose turn it is before the game draws. OnDrawing is also called directly by the
 * keyboard, so the turn check has to stay there.
 */
#include "table/StockController.h"

#include "cards/Player.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "round/GameManger.h"
#include "table/CardController.h"
#include "table/SimplePoolManager.h"

void StockController::Update() {
  // No touch, nothing to do: the cheapest test first, as this runs every frame.
  if (!Input::PointerDown()) return;
  GameManger* gm = GameManger::Instance();
  if (gm->CurrentState() != GameState::Playing) return;
  if (Type == StockType::FaceDown && gm->CanPass()) return;  // only the upcard may be taken
  // A press on a screen element belongs to that element, not to the pile behind it.
  if (UiEvents::IsPointerOverScreen()) return;
  hit = Physics::Raycast(Input::pointerPosition());
  if (hit && hit.gameObject() == gameObject) OnDrawing(Type);
}

void StockController::OnDrawing(StockType type) {
  GameManger* gm = GameManger::Instance();
  Player* current = gm->CurrentPlayerCanPlay();
  if (current && !current->AI) gm->DrawCardToPlayer(type);
}

void StockController::UpdateCardSprite(const std::string& card) {
  if (!CardSpriteRenderer) return;
  CardSpriteRenderer->sprite = card;
  // An empty name also turns the renderer off, so the pile looks empty.
  CardSpriteRenderer->enabled = !card.empty();
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void StockController::EnableCardBackSprite(bool value) {
  if (CardBackSpriteRenderer) CardBackSpriteRenderer->enabled = value;
  if (gameObject->scene()) gameObject->scene()->dirty = true;
}

void StockController::UpdateCardBackSprite(const std::string& cardBack) {
  if (CardBackSpriteRenderer) CardBackSpriteRenderer->sprite = cardBack;
}

void StockController::RecieveCard(CardController* cardController, std::function<void()> onComplete) {
  // On this early return onComplete is not called.
  if (Type != StockType::FaceUp || !cardController) return;
  cardIncoming = cardController;
  Vector3 p = cardController->transform().position();
  // Smaller z is nearer the viewer, so the card is brought forward before it flies.
  cardController->transform().SetPosition({p.x, p.y, -3});
  cardController->SetCardStatus(CardStatus::FaceUp);
  // Read before the flight, so the landing shows this card whatever the controller holds by then.
  const Card* card = cardController->Card();
  cardController->MoveTo(transform().position(), [this, cardController, card, onComplete = std::move(onComplete)] {
    if (card) UpdateCardSprite(GameManger::Instance()->GetSpriteByCardType(card->Suit, card->Rank()));
    SimplePoolManager::Instance()->AddToPool(cardController);
    // Called last, when the pile already shows the card and the flying object is back in the pool.
    if (onComplete) onComplete();
  });
}

void StockController::ResetStock() {
  if (Type == StockType::FaceUp) {
    if (cardIncoming) SimplePoolManager::Instance()->AddToPool(cardIncoming);
    cardIncoming = nullptr;
    UpdateCardSprite("");
  } else {
    EnableCardBackSprite(true);
  }
}
