#pragma once

#include <cstdint>

#include "cards/Enums.h"

// One move of the round as both seats see it: who drew from which pile, passed or
// discarded what. A card drawn from the stock stays hidden (cardId 0); the card
// that lay on the discard pile at a draw or a pass is public and kept with it, so
// a reader knows which upcards a seat refused.
struct PublicMove {
  enum class Kind : int32_t { Upcard, Stock, Pass, Discard };
  PlayTurn seat = PlayTurn::Prepare;
  Kind kind = Kind::Stock;
  int32_t cardId = 0;  // the upcard taken or the card discarded; 0 for a stock draw or a pass
  int32_t upcard = 0;  // the discard pile's top before the move; 0 when empty

  friend bool operator==(const PublicMove&, const PublicMove&) = default;
};
