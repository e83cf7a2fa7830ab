#pragma once
#include "storage/Records.h"

// Why a saved round cannot be continued, or nullptr when it can. `storedRounds`
// is the number of rounds in the stored history of the match. A record is
// refused when its RoundID is out of step with that history (greater than it,
// or more than one below it, which would let the history drop a later round as
// already recorded), when a card ID lies outside 1..52 or is listed twice, when
// its lists do not hold the 52 cards (for a round before or during the deal:
// when its stock does not), or when its state or seat values lie outside their
// enumerations.
const char* GameDataProblem(const GameData& data, int storedRounds);

// The saved round can be continued: DataManager::HadSaveGame and
// GameManger::LoadAndInitGameSave both go by this.
inline bool IsResumableGameData(const GameData& data, int storedRounds) {
  return GameDataProblem(data, storedRounds) == nullptr;
}
