/*
 * Refreshes the cached point value whenever a card gets a rank in range.
 */
#include "Card.h"

Card::Card(int32_t id, CardSuit suit, CardRank rank) : ID(id), Suit(suit) { SetRank(rank); }

void Card::SetRank(CardRank value) {
  rank = value;
  const int32_t r = static_cast<int32_t>(value);
  if (r >= 0 && r <= 12) cardValue = ValueOfRank(value);
}
