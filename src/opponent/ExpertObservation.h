#pragma once

#include <cstdint>
#include <vector>

#include "cards/Enums.h"
#include "round/PublicMove.h"

class GameManger;
class Player;

// Everything one seat can know at its turn, and nothing more: its own cards, the
// discard pile, the public moves of the round, the stock's size and the rules in
// force. The Expert level decides from this alone, so it cannot peek at the other
// hand or the stock's order.
struct Observation {
  PlayTurn seat = PlayTurn::Prepare;
  PlayerState step = PlayerState::Idle;
  std::vector<int32_t> hand;         // own card IDs, in ID order
  std::vector<int32_t> discardPile;  // bottom first, the upcard last
  std::vector<PublicMove> moves;     // the round so far, oldest first
  int stockCount = 0;
  int otherCardCount = 0;
  bool canPass = false;  // the first upcard may still be refused
  int stockFloor = 2;    // the round is a draw once the stock is down to this
  int knockLimit = 10;   // most deadwood a knock may leave
  int ginBonus = 25;
  int undercutBonus = 25;
  int bigGinBonus = 31;

  friend bool operator==(const Observation&, const Observation&) = default;
};

// What `seat` sees of the table now.
Observation ObserveTable(const GameManger& gm, const Player& seat);
