#pragma once
#include <functional>
#include <string>

#include "cards/Enums.h"
#include "engine/Object.h"
#include "engine/Render.h"

class CardController;

// One pile on the table: the face-down stock or the face-up discard pile.
class StockController : public Behaviour {
 public:
  StockType Type = StockType::FaceDown;
  SpriteRenderer* CardSpriteRenderer = nullptr;
  SpriteRenderer* CardBackSpriteRenderer = nullptr;

  void Update() override;
  void OnDrawing(StockType type);
  void UpdateCardSprite(const std::string& card);  // empty: no card
  void EnableCardBackSprite(bool value);
  void UpdateCardBackSprite(const std::string& cardBack);
  void RecieveCard(CardController* cardController, std::function<void()> onComplete);
  void ResetStock();

  CardController* cardIncoming = nullptr;

 private:
  RaycastHit hit;
};
