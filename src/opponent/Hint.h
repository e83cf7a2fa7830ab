#pragma once

#include <cstdint>
#include <string>

#include "opponent/ExpertObservation.h"

class GameManger;
class Player;

// What the Expert level would do in a seat at its draw or discard step, said in one
// sentence with the reason, and the card the move is about.
struct Hint {
  std::string sentence;  // empty when the seat is at neither step
  int32_t cardId = 0;    // the upcard to take or the card to discard; 0 for none

  friend bool operator==(const Hint&, const Hint&) = default;
};

Hint HintFor(const Observation& observation);

// The hint for `seat` at the table as it stands.
Hint HintForSeat(const GameManger& gm, const Player& seat);
