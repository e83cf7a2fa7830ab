#pragma once

#include <cstdint>

#include "opponent/ExpertObservation.h"

// The Expert level: decisions from an Observation only (see ExpertObservation.h).
// It weighs each choice by the deadwood it leaves, how likely the next draws are to
// improve the hand (counting only cards it has not seen: the discard pile is dead,
// upcards the other seat took and still holds are out of reach), and how likely
// the card it gives up is to help the other seat (which upcards it took, which it
// refused or threw away). It knocks with what the rules allow only in the first
// turns; later with one point at most, else it plays on for gin with its deadwood
// kept low against the other seat's knock. Deterministic: the same observation
// gives the same answer.

struct ExpertDrawDecision {
  enum Kind { Upcard, Stock, Pass } kind = Stock;
  int32_t upcard = 0;          // the upcard considered; 0 when the pile is empty
  int32_t plannedDiscard = 0;  // with Upcard: the card it means to give up for it
  int deadwoodNow = 0;         // the ten cards' deadwood before the draw
  int deadwoodWithUpcard = 0;  // with Upcard: after taking it and giving up plannedDiscard
};

struct ExpertDiscardDecision {
  enum Kind { Discard, Knock, BigGin } kind = Discard;
  int32_t cardId = 0;      // the card discarded (a knock's card too); 0 for big gin
  int deadwoodLeft = 0;    // the ten cards' deadwood after it (0 for gin and big gin)
  int knockDeadwood = -1;  // with Discard: what a knock would have left, -1 when none was allowed
};

// At the draw step: take the upcard, draw from the stock, or refuse the first upcard.
ExpertDrawDecision ExpertDecideDraw(const Observation& observation);

// At the discard step (eleven cards): which card goes, and whether it goes with a
// knock (gin when nothing is left) or the eleven cards are declared as big gin.
ExpertDiscardDecision ExpertDecideDiscard(const Observation& observation);

// The deadwood of these cards as the table arranges them.
int ExpertDeadwood(const std::vector<int32_t>& ids);
