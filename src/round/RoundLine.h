#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/Enums.h"
#include "storage/Records.h"

// A recorded round as one line of JSON, the form --record appends and a replay
// plays: the shuffled stock (bottom first, top last), the first turn, both
// seats' levels, every move and the stored result (null for a round stopped
// as endless). A line exported from the round history also holds the deal's
// salt, so that its fingerprint is the one shown when it was dealt.
struct RoundLine {
  std::vector<int32_t> Stock;
  PlayTurn FirstTurn = PlayTurn::Prepare;
  AiDifficult P1 = AiDifficult::Normal;
  AiDifficult P2 = AiDifficult::Normal;
  std::vector<RoundMove> Moves;
  std::optional<RoundWin> Result;
  std::string Salt;  // empty when the line has none
};

// The line of a round of the history, which must hold its deal and its moves;
// `p1` and `p2` are the seats' levels.
std::string RoundLineText(const RoundWin& round, AiDifficult p1, AiDifficult p2);

// One line read back; nothing, with `error` saying why, when it is not a
// round's line: its stock must hold the 52 cards, its moves must be moves.
std::optional<RoundLine> ParseRoundLine(std::string_view text, std::string& error);

// Line `number` (from 1) of the file at `path`; nothing, with `error`, when
// the file cannot be read, has no such line or the line is not a round's.
std::optional<RoundLine> ReadRoundLine(const std::string& path, int number, std::string& error);
