#include "storage/Records.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_set>

#include "cards/Card.h"
#include "engine/Log.h"

namespace {
template <class E>
bool InRange(E value, E first, E last) {
  const auto v = static_cast<int32_t>(value);
  return v >= static_cast<int32_t>(first) && v <= static_cast<int32_t>(last);
}

bool ValidCard(const CardRounsScore& c) {
  return InRange(c.Suit, CardSuit::Heart, CardSuit::Spade) && InRange(c.Rank, CardRank::A, CardRank::K);
}

// The two hands hold 20 cards together, 21 after a big gin; the history
// screens have room for no more.
constexpr size_t kMaxCardsInRound = 21;
}  // namespace

const char* RoundWinProblem(const RoundWin& round, const std::unordered_set<int32_t>& earlierIds) {
  if (!InRange(round.Type, WinType::Knock, WinType::Draw)) return "unknown Type";
  if (!InRange(round.PlayerWin, PlayTurn::Prepare, PlayTurn::Player2)) return "unknown PlayerWin";
  if (round.ListCardPlayer_1.empty() || round.ListCardPlayer_2.empty()) return "empty hand";
  if (round.ListCardPlayer_1.size() + round.ListCardPlayer_2.size() > kMaxCardsInRound) return "too many cards";
  if (!std::all_of(round.ListCardPlayer_1.begin(), round.ListCardPlayer_1.end(), ValidCard) ||
      !std::all_of(round.ListCardPlayer_2.begin(), round.ListCardPlayer_2.end(), ValidCard))
    return "unknown suit or rank";
  if (earlierIds.contains(round.RoundID)) return "repeated RoundID";
  return nullptr;
}

void PutText(std::string& out, const RoundMove& move) {
  out += '[';
  Json::PutText(out, move.Seat);
  out += ',';
  Json::PutText(out, move.Kind);
  if (move.HasCard()) {
    out += ',';
    Json::PutText(out, move.CardId);
  }
  out += ']';
}

bool Get(const Json::Value& element, RoundMove& out) {
  RoundMove move;
  if (!element.is_array() || element.size() < 2 || !Json::Get(element[0], move.Seat) ||
      !Json::Get(element[1], move.Kind))
    return false;
  if (!InRange(move.Seat, PlayTurn::Player1, PlayTurn::Player2)) return false;
  static const std::array<std::string, 7> kKinds{"U", "S", "P", "D", "K", "G", "B"};
  if (std::find(kKinds.begin(), kKinds.end(), move.Kind) == kKinds.end()) return false;
  if (element.size() != (move.HasCard() ? 3u : 2u)) return false;
  if (move.HasCard() && (!Json::Get(element[2], move.CardId) || move.CardId < 0 || move.CardId > kCardCount))
    return false;
  out = std::move(move);
  return true;
}

const char* DealProblem(const std::vector<int32_t>& dealtStock, const std::string& salt,
                        const std::string& fingerprint) {
  if (dealtStock.empty() && salt.empty() && fingerprint.empty()) return nullptr;
  if (dealtStock.size() != static_cast<size_t>(kCardCount)) return "a dealt stock that does not hold the 52 cards";
  std::array<bool, kCardCount + 1> seen{};
  for (int32_t id : dealtStock) {
    if (!IsValidCardId(id) || seen[static_cast<size_t>(id)]) return "a dealt stock that does not hold the 52 cards";
    seen[static_cast<size_t>(id)] = true;
  }
  auto hex = [](const std::string& text, size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
             return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
  };
  if (!hex(salt, 32)) return "a salt that is not 32 hex digits";
  if (!hex(fingerprint, 12)) return "a fingerprint that is not 12 hex digits";
  return nullptr;
}

bool GetPlausibleRounds(const Json::Value& v, std::vector<RoundWin>& rounds) {
  if (!v.is_array()) return false;
  rounds.clear();
  rounds.reserve(v.size());
  // Looked up once a round: a search through the rounds kept made a long history take seconds to read.
  std::unordered_set<int32_t> ids;
  ids.reserve(v.size());
  size_t index = 0;
  for (const auto& element : v) {
    RoundWin round;
    const char* problem = Json::Get(element, round) ? RoundWinProblem(round, ids) : "not a readable round";
    if (problem) {
      Debug::LogWarning("Round history: round at index " + std::to_string(index) + " dropped (" + problem + ")");
    } else {
      ids.insert(round.RoundID);
      // A deal that cannot be opened is left out; the round's result still counts.
      if (const char* deal = DealProblem(round.DealtStock, round.Salt, round.DealFingerprint)) {
        Debug::LogWarning("Round history: the deal of the round at index " + std::to_string(index) + " left out (" +
                          deal + ")");
        round.DealtStock.clear();
        round.Salt.clear();
        round.DealFingerprint.clear();
      }
      rounds.push_back(std::move(round));
    }
    ++index;
  }
  return true;
}

const char* GameDataProblem(const GameData& data, int storedRounds) {
  if (data.RoundID < 0 || data.RoundID > storedRounds || data.RoundID < storedRounds - 1)
    return "RoundID out of step with the stored rounds";
  if (!InRange(data.CurrentGameState, GameState::Prepare, GameState::Quit)) return "unknown game state";
  // A lay-off is replayed from the Knocking record before it, and a table
  // that was left is never saved.
  if (data.CurrentGameState == GameState::LayOff || data.CurrentGameState == GameState::Quit)
    return "a state the game never saves";
  if (!InRange(data.CurrentPlayerCanPlay.PlayerName, PlayTurn::Prepare, PlayTurn::Player2)) return "unknown seat";
  if (!InRange(data.CurrentPlayerCanPlay.State, PlayerState::Idle, PlayerState::Discarding))
    return "unknown player state";
  std::array<bool, kCardCount + 1> seen{};
  size_t count = 0;
  for (const auto* list : {&data.CardsPlayer1, &data.CardsPlayer2, &data.FaceDownStock, &data.FaceUpStock}) {
    for (int32_t id : *list) {
      if (!IsValidCardId(id)) return "card ID outside 1..52";
      if (seen[static_cast<size_t>(id)]) return "card listed twice";
      seen[static_cast<size_t>(id)] = true;
      ++count;
    }
  }
  if (count != static_cast<size_t>(kCardCount)) return "lists do not hold the 52 cards";
  // Before the deal the round is dealt again from the stock alone.
  const bool beforeDeal = data.CurrentGameState == GameState::Prepare || data.CurrentGameState == GameState::SplitCard;
  if (beforeDeal) {
    if (data.FaceDownStock.size() != static_cast<size_t>(kCardCount))
      return "a round before the deal whose stock does not hold the 52 cards";
    return nullptr;
  }
  // After the deal each hand holds ten cards, the seat between its draw and
  // its discard (or holding a big gin) eleven.
  const size_t hand1 = data.CardsPlayer1.size(), hand2 = data.CardsPlayer2.size();
  if (hand1 < 10 || hand1 > 11 || hand2 < 10 || hand2 > 11 || hand1 + hand2 > 21)
    return "a hand that does not hold ten or eleven cards";
  // A round in play goes on from the seat whose turn it is, and only that
  // seat can hold an eleventh card (drawn, not yet discarded).
  if (data.CurrentGameState == GameState::Playing) {
    const PlayTurn seat = data.CurrentPlayerCanPlay.PlayerName;
    if (seat != PlayTurn::Player1 && seat != PlayTurn::Player2) return "a round in play with nobody's turn";
    if ((seat == PlayTurn::Player1 ? hand2 : hand1) != 10) return "eleven cards in the hand whose turn it is not";
  }
  return nullptr;
}
