/*
 * Names a declaration from the declarer's deadwood and card count, then turns it and both
 * deadwoods into a winner, points and bonus. Nothing is stored between calls.
 */
#include "RoundScore.h"

WinType DeclarationOf(int knockerDeadwood, size_t knockerCardCount) {
  if (knockerDeadwood != 0) return WinType::Knock;
  return knockerCardCount == 11 ? WinType::BigGin : WinType::GoGin;
}

RoundScore ScoreDeclaration(WinType declaration, int knockerDeadwood, int defenderDeadwood,
                            const ScoreBonuses& bonuses) {
  const int k = knockerDeadwood;
  const int d = defenderDeadwood;
  switch (declaration) {
    case WinType::Knock:
      // With 8 against 20 the knocker wins 12. Equal counts of 8 are an undercut worth 0 plus the
      // bonus, and 8 against 5 gives the defender 3 plus the bonus.
      if (k < d) return {WinType::Knock, false, d - k, 0};
      return {WinType::UnderCut, true, k - d, bonuses.Undercut};
    case WinType::GoGin:
      return {WinType::GoGin, false, d, bonuses.Gin};
    case WinType::BigGin:
      return {WinType::BigGin, false, d, bonuses.BigGin};
    case WinType::UnderCut:
    case WinType::Draw:
      break;
  }
  return {declaration, false, 0, 0};
}

PlayerHUDStatus StatusOf(WinType type) {
  switch (type) {
    case WinType::Knock:
      return PlayerHUDStatus::Knock;
    case WinType::UnderCut:
      return PlayerHUDStatus::UnderCut;
    case WinType::GoGin:
      return PlayerHUDStatus::GoGin;
    case WinType::BigGin:
      return PlayerHUDStatus::BigGin;
    case WinType::Draw:
      break;
  }
  return PlayerHUDStatus::Tie;
}
