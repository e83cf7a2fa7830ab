#include <cstring>
#include <charconv>
#include "storage/Records.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"

using Json::Read;
using Json::Write;

Json::Value ToJson(const CardRounsScore& r) {
  Json::Value j = Json::Value::object();
  Write(j, "Suit", r.Suit);
  Write(j, "Rank", r.Rank);
  return j;
}

bool FromJson(const Json::Value& j, CardRounsScore& r) { return Read(j, "Suit", r.Suit) && Read(j, "Rank", r.Rank); }

Json::Value ToJson(const PlayerStatus& r) {
  Json::Value j = Json::Value::object();
  Write(j, "PlayerName", r.PlayerName);
  Write(j, "State", r.State);
  return j;
}

bool FromJson(const Json::Value& j, PlayerStatus& r) {
  return Read(j, "PlayerName", r.PlayerName) && Read(j, "State", r.State);
}

Json::Value ToJson(const GameData& r) {
  Json::Value j = Json::Value::object();
  Write(j, "RoundID", r.RoundID);
  Write(j, "CardsPlayer1", r.CardsPlayer1);
  Write(j, "CardsPlayer2", r.CardsPlayer2);
  Write(j, "FaceDownStock", r.FaceDownStock);
  Write(j, "FaceUpStock", r.FaceUpStock);
  Write(j, "TurnNumber", r.TurnNumber);
  Write(j, "TotalPassCount", r.TotalPassCount);
  Write(j, "CurrentGameState", r.CurrentGameState);
  Write(j, "CurrentPlayerCanPlay", r.CurrentPlayerCanPlay);
  return j;
}

namespace {
// Writes into a buffer sized for the whole text, then makes the string once.
class TextBuffer {
 public:
  explicit TextBuffer(size_t capacity) : buf_(capacity) {}
  void Put(const char* text, size_t n) {
    std::memcpy(buf_.data() + len_, text, n);
    len_ += n;
  }
  template <size_t N>
  void Put(const char (&literal)[N]) {
    Put(literal, N - 1);
  }
  void Int(int32_t v) {
    if (v >= 0 && v < 100) {  // card IDs and small counters, the common case
      if (v >= 10) buf_[len_++] = static_cast<char>('0' + v / 10);
      buf_[len_++] = static_cast<char>('0' + v % 10);
      return;
    }
    auto [end, ec] = std::to_chars(buf_.data() + len_, buf_.data() + buf_.size(), v);
    (void)ec;
    len_ = static_cast<size_t>(end - buf_.data());
  }
  template <size_t N>
  void List(const char (&name)[N], const std::vector<int32_t>& list) {
    Put(name);
    buf_[len_++] = '[';
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) buf_[len_++] = ',';
      Int(list[i]);
    }
    buf_[len_++] = ']';
  }
  std::string Text() const { return std::string(buf_.data(), len_); }

 private:
  std::vector<char> buf_;
  size_t len_ = 0;
};
}  // namespace

std::string GameDataText(const GameData& r) {
  // At most 12 characters a number (sign, ten digits, comma) plus the names.
  const size_t numbers = 6 + r.CardsPlayer1.size() + r.CardsPlayer2.size() + r.FaceDownStock.size() + r.FaceUpStock.size();
  TextBuffer out(numbers * 12 + 192);
  out.Put("{\"RoundID\":");
  out.Int(r.RoundID);
  out.List(",\"CardsPlayer1\":", r.CardsPlayer1);
  out.List(",\"CardsPlayer2\":", r.CardsPlayer2);
  out.List(",\"FaceDownStock\":", r.FaceDownStock);
  out.List(",\"FaceUpStock\":", r.FaceUpStock);
  out.Put(",\"TurnNumber\":");
  out.Int(r.TurnNumber);
  out.Put(",\"TotalPassCount\":");
  out.Int(r.TotalPassCount);
  out.Put(",\"CurrentGameState\":");
  out.Int(static_cast<int32_t>(r.CurrentGameState));
  out.Put(",\"CurrentPlayerCanPlay\":{\"PlayerName\":");
  out.Int(static_cast<int32_t>(r.CurrentPlayerCanPlay.PlayerName));
  out.Put(",\"State\":");
  out.Int(static_cast<int32_t>(r.CurrentPlayerCanPlay.State));
  out.Put("}}");
  return out.Text();
}

bool FromJson(const Json::Value& j, GameData& r) {
  return Read(j, "RoundID", r.RoundID) && Read(j, "CardsPlayer1", r.CardsPlayer1) &&
         Read(j, "CardsPlayer2", r.CardsPlayer2) && Read(j, "FaceDownStock", r.FaceDownStock) &&
         Read(j, "FaceUpStock", r.FaceUpStock) && Read(j, "TurnNumber", r.TurnNumber) &&
         Read(j, "TotalPassCount", r.TotalPassCount) && Read(j, "CurrentGameState", r.CurrentGameState) &&
         Read(j, "CurrentPlayerCanPlay", r.CurrentPlayerCanPlay);
}

Json::Value ToJson(const RoundWin& r) {
  Json::Value j = Json::Value::object();
  Write(j, "RoundID", r.RoundID);
  Write(j, "Type", r.Type);
  Write(j, "PlayerWin", r.PlayerWin);
  Write(j, "WinDeadwood", r.WinDeadwood);
  Write(j, "Bonus", r.Bonus);
  Write(j, "ListCardPlayer_1", r.ListCardPlayer_1);
  Write(j, "ListCardPlayer_2", r.ListCardPlayer_2);
  return j;
}

bool FromJson(const Json::Value& j, RoundWin& r) {
  return Read(j, "RoundID", r.RoundID) && Read(j, "Type", r.Type) && Read(j, "PlayerWin", r.PlayerWin) &&
         Read(j, "WinDeadwood", r.WinDeadwood) && Read(j, "Bonus", r.Bonus) &&
         Read(j, "ListCardPlayer_1", r.ListCardPlayer_1) && Read(j, "ListCardPlayer_2", r.ListCardPlayer_2);
}

Json::Value ToJson(const AllRoundResult& r) {
  Json::Value j = Json::Value::object();
  Write(j, "Rounds", r.Rounds);
  return j;
}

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

const char* RoundWinProblem(const RoundWin& round, const std::vector<RoundWin>& earlier) {
  if (!InRange(round.Type, WinType::Knock, WinType::Draw)) return "unknown Type";
  if (!InRange(round.PlayerWin, PlayTurn::Prepare, PlayTurn::Player2)) return "unknown PlayerWin";
  if (round.ListCardPlayer_1.empty() || round.ListCardPlayer_2.empty()) return "empty hand";
  if (round.ListCardPlayer_1.size() + round.ListCardPlayer_2.size() > kMaxCardsInRound) return "too many cards";
  if (!std::all_of(round.ListCardPlayer_1.begin(), round.ListCardPlayer_1.end(), ValidCard) ||
      !std::all_of(round.ListCardPlayer_2.begin(), round.ListCardPlayer_2.end(), ValidCard))
    return "unknown suit or rank";
  for (const auto& e : earlier)
    if (e.RoundID == round.RoundID) return "repeated RoundID";
  return nullptr;
}

bool FromJson(const Json::Value& j, AllRoundResult& r) {
  auto it = j.find("Rounds");
  if (it == j.end()) return true;
  if (!it->is_array()) return false;
  r.Rounds.clear();
  r.Rounds.reserve(it->size());
  size_t index = 0;
  for (const auto& element : *it) {
    RoundWin round;
    const char* problem = Json::Get(element, round) ? RoundWinProblem(round, r.Rounds) : "not a readable round";
    if (problem)
      Debug::LogWarning("Round history: round at index " + std::to_string(index) + " dropped (" + problem + ")");
    else
      r.Rounds.push_back(std::move(round));
    ++index;
  }
  return true;
}

Json::Value ToJson(const SettingData& r) {
  Json::Value j = Json::Value::object();
  Write(j, "CardFaceIndex", r.CardFaceIndex);
  Write(j, "CardBackIndex", r.CardBackIndex);
  Write(j, "BackgroundIndex", r.BackgroundIndex);
  Write(j, "SoundOn", r.SoundOn);
  return j;
}

bool FromJson(const Json::Value& j, SettingData& r) {
  return Read(j, "CardFaceIndex", r.CardFaceIndex) && Read(j, "CardBackIndex", r.CardBackIndex) &&
         Read(j, "BackgroundIndex", r.BackgroundIndex) && Read(j, "SoundOn", r.SoundOn);
}

Json::Value ToJson(const MatchSettingData& r) {
  Json::Value j = Json::Value::object();
  Write(j, "MatchPointIndex", r.MatchPointIndex);
  Write(j, "AiDiffIndex", r.AiDiffIndex);
  return j;
}

bool FromJson(const Json::Value& j, MatchSettingData& r) {
  return Read(j, "MatchPointIndex", r.MatchPointIndex) && Read(j, "AiDiffIndex", r.AiDiffIndex);
}

Json::Value ToJson(const StatisticsData& r) {
  Json::Value j = Json::Value::object();
  Write(j, "Round", r.Round);
  Write(j, "Knock", r.Knock);
  Write(j, "Gin", r.Gin);
  Write(j, "Undercut", r.Undercut);
  Write(j, "Played", r.Played);
  Write(j, "Won", r.Won);
  return j;
}

bool FromJson(const Json::Value& j, StatisticsData& r) {
  return Read(j, "Round", r.Round) && Read(j, "Knock", r.Knock) && Read(j, "Gin", r.Gin) &&
         Read(j, "Undercut", r.Undercut) && Read(j, "Played", r.Played) && Read(j, "Won", r.Won);
}
