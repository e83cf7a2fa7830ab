#pragma once

#include <cstddef>

#include "Enums.h"

// The bonuses a declared round can add to its winner's points.
struct ScoreBonuses {
  int Gin = 0;
  int Undercut = 0;
  int BigGin = 0;
};

// How a declared round ended and what it gives its winner.
struct RoundScore {
  WinType Type = WinType::Knock;
  bool DefenderWins = false;  // an undercut: the seat that did not declare wins
  int WinDeadwood = 0;
  int Bonus = 0;
};

// A declaration that leaves deadwood is a knock; one without is gin, or big gin when
// the declarer still holds eleven cards.
WinType DeclarationOf(int knockerDeadwood, size_t knockerCardCount);

// The round's result, from the declaration (as DeclarationOf gives it) and both seats'
// deadwood as they stand after the defender has laid off (knock) or arranged its hand
// (gin, big gin). A knock that does not leave the knocker strictly below the defender
// is an undercut. UnderCut and Draw are not declarations and score nothing.
RoundScore ScoreDeclaration(WinType declaration, int knockerDeadwood, int defenderDeadwood,
                            const ScoreBonuses& bonuses);

// The status badge shown beside a declared round's winner.
PlayerHUDStatus StatusOf(WinType type);
