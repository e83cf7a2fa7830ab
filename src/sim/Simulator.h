#pragma once
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "cards/Enums.h"

// Plays the computer against itself through the real round controller, the
// seats and the scene, with the clock jumping from one pending event to the
// next. Checks after every event that each of the 52 cards is in exactly one
// place.
struct SimConfig {
  int count = 1000;  // rounds, or matches with `matches`
  bool matches = false;
  AiDifficult p1 = AiDifficult::Normal;
  AiDifficult p2 = AiDifficult::Normal;
  uint64_t seed = 1;
  int matchTarget = 100;
  std::string recordFile;  // one JSON line per finished round; empty: none
  bool checkInvariants = true;
  // The preference store's directory: the play is saved there as a game's
  // is, and a round saved there is continued first (else a new match starts,
  // as START does). Empty: a store in memory.
  std::string dataDir;
  // With a data directory: StoredSummary() and whether the saved round was
  // continued are written here as soon as they are known, before any play.
  std::ostream* progress = nullptr;
};

struct SimResult {
  bool ok = true;
  std::string error;             // a broken invariant, with the seed and the round
  int rounds = 0;                // rounds played, endless ones included
  std::array<int, 5> endings{};  // by WinType: knock, undercut, gin, big gin, draw
  int endless = 0;
  long long points = 0;  // WinDeadwood + Bonus over recorded rounds
  int matches = 0;
  int seat1MatchWins = 0;
  double cpuSeconds = 0;
  long long events = 0;
  std::string stored;  // with a data directory: what the store held on opening (StoredSummary)
  bool resumed = false;
};

SimResult RunSimulation(const SimConfig& config);
// What the installed preference store holds, in one line: the statistics, the
// history (its length, the user's knocks, gins and undercuts in it, and each
// round as RoundID:Type:PlayerWin:WinDeadwood:Bonus) and the saved round
// offered (its RoundID, or -1).
std::string StoredSummary();
// The summary goes to `out`; a failure ("FAILED: why") to `err`, so that a
// script reading the summary sees it apart.
void PrintSimulation(const SimConfig& config, const SimResult& result, std::ostream& out, std::ostream& err);
std::optional<AiDifficult> ParseDifficulty(const std::string& text);

class GameManger;
// Each of the 52 cards in exactly one of: stock, discard pile, a hand; when
// not, `why` says what is wrong.
bool CardsInPlace(const GameManger& gm, std::string& why);
// The position at the start of a turn, for telling a round that repeats itself.
std::string PositionKey(const GameManger& gm);
// The same into `key`, whose storage is reused.
void PositionKey(const GameManger& gm, std::string& key);
