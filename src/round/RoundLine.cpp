/*
 * Turns a played round into one line of JSON and reads such a line back. Parsing checks the
 * members one after another and stops at the first bad one, leaving its reason in the error text
 * and returning nothing. Reading from a file finds the numbered line, hands it to the same parser
 * and puts the path and line number before that reason.
 */
#include "round/RoundLine.h"

#include <algorithm>
#include <array>

#include "cards/Card.h"
#include "engine/AtomicFile.h"
#include "engine/Json.h"

namespace {
// A record file of many rounds is a few megabytes at most.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

// Each of the 52 cards once.
bool HoldsTheDeck(const std::vector<int32_t>& ids) {
  std::array<bool, kCardCount + 1> seen{};
  for (int32_t id : ids) {
    // Validity is tested first because the id is used as an index. With no invalid and no repeated
    // id, the right count at the end proves that no card is missing.
    if (!IsValidCardId(id) || seen[static_cast<size_t>(id)]) return false;
    seen[static_cast<size_t>(id)] = true;
  }
  return ids.size() == static_cast<size_t>(kCardCount);
}

std::string MovesText(const std::vector<RoundMove>& moves) {
  std::string text;
  Json::PutText(text, moves);
  return text;
}
}  // namespace

std::string RoundLineText(const RoundWin& round, AiDifficult p1, AiDifficult p2) {
  Json::Value line = Json::Value::object();
  // DealtStock runs from the top card down and the line from the bottom up, so 5, 9, 30 is written
  // as 30, 9, 5.
  std::vector<int32_t> stock(round.DealtStock.rbegin(), round.DealtStock.rend());
  line["Stock"] = stock;
  line["FirstTurn"] = static_cast<int>(round.Moves.empty() ? PlayTurn::Prepare : round.Moves.front().Seat);
  line["P1"] = static_cast<int>(p1);
  line["P2"] = static_cast<int>(p2);
  // Parsed back into a value, since assigning the text itself would store the moves as one quoted
  // string.
  line["Moves"] = Json::Value::parse(MovesText(round.Moves));
  line["RoundWin"] = ToJson(round.Result());
  if (!round.Salt.empty()) line["Salt"] = round.Salt;
  return Json::Dump(line);
}

std::optional<RoundLine> ParseRoundLine(std::string_view text, std::string& error) {
  const std::optional<Json::Value> value = Json::Parse(text);
  if (!value || !value->is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  const Json::Value& v = *value;
  RoundLine line;
  auto member = [&](const char* name) -> const Json::Value* {
    auto it = v.find(name);
    return it == v.end() ? nullptr : &*it;
  };
  const Json::Value* stock = member("Stock");
  if (!stock || !Json::Get(*stock, line.Stock) || !HoldsTheDeck(line.Stock)) {
    error = "its Stock does not hold the 52 cards";
    return std::nullopt;
  }
  const Json::Value* moves = member("Moves");
  if (!moves || !Json::Get(*moves, line.Moves)) {
    error = "its Moves are not a list of moves";
    return std::nullopt;
  }
  // An absent member keeps its default here, while one that cannot be read becomes -1 and fails
  // the range check below: a line without P1 gets level 1, a line with an unreadable P1 is
  // refused.
  int32_t first = 0, p1 = 1, p2 = 1;
  if (const Json::Value* m = member("FirstTurn"); m && !Json::Get(*m, first)) first = -1;
  if (const Json::Value* m = member("P1"); m && !Json::Get(*m, p1)) p1 = -1;
  if (const Json::Value* m = member("P2"); m && !Json::Get(*m, p2)) p2 = -1;
  if (first < 0 || first > 2 || p1 < 0 || p1 > 3 || p2 < 0 || p2 > 3) {
    error = "its FirstTurn, P1 or P2 is out of range";
    return std::nullopt;
  }
  line.FirstTurn = static_cast<PlayTurn>(first);
  line.P1 = static_cast<AiDifficult>(p1);
  line.P2 = static_cast<AiDifficult>(p2);
  // A missing or null RoundWin is accepted and leaves Result empty.
  if (const Json::Value* result = member("RoundWin"); result && !result->is_null()) {
    RoundWin round;
    if (!result->is_object() || !FromJson(*result, round) || RoundWinProblem(round, {}) != nullptr) {
      error = "its RoundWin is not a round's result";
      return std::nullopt;
    }
    line.Result = round.Result();
  }
  if (const Json::Value* salt = member("Salt"); salt && !Json::Get(*salt, line.Salt)) {
    error = "its Salt is not text";
    return std::nullopt;
  }
  return line;
}

std::optional<RoundLine> ReadRoundLine(const std::string& path, int number, std::string& error) {
  std::string text;
  if (int err = ReadWholeFile(path, text, kMaxFileBytes)) {
    error = "cannot read " + path + ": " + ReadFailureText(err, kMaxFileBytes);
    return std::nullopt;
  }
  size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (line == number) {
      std::optional<RoundLine> round = ParseRoundLine(std::string_view(text).substr(start, end - start), error);
      if (!round) error = path + ":" + std::to_string(number) + ": not a recorded round (" + error + ")";
      return round;
    }
    start = end + 1;
  }
  error = path + " has no line " + std::to_string(number);
  return std::nullopt;
}
