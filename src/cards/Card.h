#pragma once

#include <cstdint>

#include "Enums.h"

// Card numbering: ID = rank * 4 + suit + 1, so 1 is the ace of hearts and 52 the
// king of spades. 0 never names a card, which lets a card matrix use 0 for "empty".
constexpr int32_t kCardCount = 52;

constexpr int32_t CardIdOf(CardSuit suit, CardRank rank) {
  return static_cast<int32_t>(rank) * 4 + static_cast<int32_t>(suit) + 1;
}
constexpr bool IsValidCardId(int32_t id) { return id >= 1 && id <= kCardCount; }
// Only meaningful for valid IDs.
constexpr CardSuit SuitOfId(int32_t id) { return static_cast<CardSuit>((id - 1) % 4); }
constexpr CardRank RankOfId(int32_t id) { return static_cast<CardRank>((id - 1) / 4); }

// Deadwood point value of a rank: ace 1, two to ten face value, court cards 10.
// Returns 0 for a value outside the enumeration.
constexpr int32_t ValueOfRank(CardRank rank) {
  const int32_t r = static_cast<int32_t>(rank);
  if (r < 0 || r > 12) return 0;
  return r >= 9 ? 10 : r + 1;
}

// One playing card as data. The 52 records of the deck are the only ones made;
// everything else points at them or names them by ID.
class Card {
 public:
  int32_t ID = 0;
  CardSuit Suit = CardSuit::Heart;

  Card(int32_t id, CardSuit suit, CardRank rank);

  CardRank Rank() const { return rank; }
  // Keeps the old value when the rank is outside A..K.
  void SetRank(CardRank value);
  int32_t CardValue() const { return cardValue; }

 private:
  CardRank rank = CardRank::A;
  int32_t cardValue = 0;
};
