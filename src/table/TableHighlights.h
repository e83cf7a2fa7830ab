#pragma once
#include "engine/Object.h"

class CardController;
class SpriteRenderer;

// What the pointer may do on the table, shown on it: the stock and the upcard
// wear a ring while the user may draw from them, and a card of the user's hand
// rises a little under the pointer while it may be discarded.
class TableHighlights : public Behaviour {
 public:
  SpriteRenderer* StockRing = nullptr;
  SpriteRenderer* UpcardRing = nullptr;
  // How far a card under the pointer rises, in table units.
  float LiftHeight = 0.22f;

  void Update() override;

  const CardController* LiftedCard() const { return lifted_; }
  // The user may take from the stock / the upcard now.
  static bool UserMayDrawStock();
  static bool UserMayDrawUpcard();

 private:
  void UpdateLift();
  static void Raise(CardController* card, float height);
  CardController* lifted_ = nullptr;
  Vector2 lastPointer_{-1, -1};
  bool wasDiscardStep_ = false;
};
