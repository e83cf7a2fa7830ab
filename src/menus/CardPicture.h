#pragma once
#include "cards/Enums.h"
#include "engine/Object.h"
#include "engine/UI.h"

// A pictured card outside the table (the main menu's meld, the advert's run):
// its image follows the face skin in force, as the table's cards do.
class CardPicture : public Behaviour {
 public:
  Image* Picture = nullptr;
  CardSuit Suit = CardSuit::Heart;
  CardRank Rank = CardRank::A;

  // One string comparison a frame; the image changes only when the skin did.
  void Update() override;
};
