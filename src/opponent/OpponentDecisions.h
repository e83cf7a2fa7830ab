#pragma once

#include "cards/Enums.h"

class Player;
class GameManger;

// The computer's decisions without their moves, so that tools and benchmarks can
// take them without touching the table. The steps AiDrawing and AiDiscard act on
// exactly these results.

enum class AiDrawChoice { None, Upcard, Stock, Pass };

// What the seat draws for its `Diff`; None for a value outside the three levels.
// Easy draws one random number once the first upcard has gone.
AiDrawChoice AiDecideDrawing(const Player& player, const GameManger& gm);

struct AiDiscardChoice {
  enum Kind { None, Knock, Discard, BigGin } kind = None;
  int cardId = -1;  // the card to discard (the last card for a knock)
};

struct Observation;
// The Expert level's answers as the seat's steps take them.
AiDrawChoice ExpertDrawChoice(const Observation& observation);
AiDiscardChoice ExpertDiscardChoice(const Observation& observation);

// What the seat in Discarding does for its `Diff`; Hard writes `WaitForGin` first.
AiDiscardChoice AiDecideDiscard(Player& player);
