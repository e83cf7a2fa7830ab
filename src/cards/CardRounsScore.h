#pragma once

#include "Enums.h"

// A card as kept in the round history: known by suit and rank only.
struct CardRounsScore {
  CardSuit Suit = CardSuit::Heart;
  CardRank Rank = CardRank::A;

  friend bool operator==(const CardRounsScore&, const CardRounsScore&) = default;
};
