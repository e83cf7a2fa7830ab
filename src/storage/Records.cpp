#include "storage/Records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>
#include <type_traits>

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
// The direct writers below put the text through a raw cursor into a string
// sized beforehand for the longest text the record can give, then cut the
// string to the length written; a string reused from save to save keeps its
// room. Each step takes the cursor and returns it moved on.
constexpr size_t kMaxIntChars = 11;  // "-2147483648"

template <size_t N>
char* Put(char* p, const char (&literal)[N]) {
  std::memcpy(p, literal, N - 1);
  return p + N - 1;
}

// 0 to 99 in two characters each: "0?" to "9?" (the second character is
// written over by whatever follows), then "10" to "99".
constexpr std::array<char, 200> kDigits = [] {
  std::array<char, 200> digits{};
  for (int i = 0; i < 100; ++i) {
    const size_t at = static_cast<size_t>(2 * i);
    digits[at] = static_cast<char>('0' + (i < 10 ? i : i / 10));
    digits[at + 1] = static_cast<char>(i < 10 ? ' ' : '0' + i % 10);
  }
  return digits;
}();

[[gnu::noinline]] char* PutLargeInt(char* p, int32_t v) { return std::to_chars(p, p + kMaxIntChars, v).ptr; }

// Every number is followed by more text, so a small one may write its two
// table characters and step over one or two of them.
inline char* PutInt(char* p, int32_t v) {
  if (static_cast<uint32_t>(v) >= 100) return PutLargeInt(p, v);
  std::memcpy(p, &kDigits[static_cast<size_t>(2 * v)], 2);
  return p + 1 + (v >= 10);
}

template <class E>
requires std::is_enum_v<E>
char* PutInt(char* p, E v) { return PutInt(p, static_cast<int32_t>(v)); }

// Makes `out` `capacity` characters long and gives its first character.
char* Begin(std::string& out, size_t capacity) {
  out.resize(capacity);
  return out.data();
}

void End(std::string& out, const char* end) { out.resize(static_cast<size_t>(end - out.data())); }
}  // namespace

// The fixed text is 184 characters, with at most 11 for each of its six
// numbers; each item has four bytes (see List).
GameDataTextWriter::GameDataTextWriter(std::string& out, size_t items) : out_(out), p_(::Begin(out, 256 + 4 * items)) {}

void GameDataTextWriter::Begin(int32_t roundId) {
  p_ = Put(p_, "{\"RoundID\":");
  p_ = PutInt(p_, roundId);
  p_ = Put(p_, ",\"CardsPlayer1\":[");
}

char* GameDataTextWriter::LargeId(char* p, int32_t id) {
  // Room for this one beyond the four bytes it had: those stay for the rest.
  const size_t at = static_cast<size_t>(p - out_.data());
  out_.resize(out_.size() + kMaxIntChars + 1);
  p = PutLargeInt(out_.data() + at, id);
  *p++ = ',';
  return p;
}

void GameDataTextWriter::EndList() {
  if (p_[-1] == ',') --p_;  // the last comma; an empty list still has its '['
  switch (list_++) {
    case 0:
      p_ = Put(p_, "],\"CardsPlayer2\":[");
      break;
    case 1:
      p_ = Put(p_, "],\"FaceDownStock\":[");
      break;
    case 2:
      p_ = Put(p_, "],\"FaceUpStock\":[");
      break;
    default:
      *p_++ = ']';
      break;
  }
}

void GameDataTextWriter::End(int32_t turnNumber, int32_t totalPassCount, GameState state, const PlayerStatus& current) {
  p_ = Put(p_, ",\"TurnNumber\":");
  p_ = PutInt(p_, turnNumber);
  p_ = Put(p_, ",\"TotalPassCount\":");
  p_ = PutInt(p_, totalPassCount);
  p_ = Put(p_, ",\"CurrentGameState\":");
  p_ = PutInt(p_, state);
  p_ = Put(p_, ",\"CurrentPlayerCanPlay\":{\"PlayerName\":");
  p_ = PutInt(p_, current.PlayerName);
  p_ = Put(p_, ",\"State\":");
  p_ = PutInt(p_, current.State);
  p_ = Put(p_, "}}");
  ::End(out_, p_);
}

void WriteGameDataText(const GameData& r, std::string& out) {
  GameDataTextWriter w(out,
                       r.CardsPlayer1.size() + r.CardsPlayer2.size() + r.FaceDownStock.size() + r.FaceUpStock.size());
  w.Begin(r.RoundID);
  for (const auto* list : {&r.CardsPlayer1, &r.CardsPlayer2, &r.FaceDownStock, &r.FaceUpStock}) {
    w.List(*list, [](int32_t id) { return id; });
    w.EndList();
  }
  w.End(r.TurnNumber, r.TotalPassCount, r.CurrentGameState, r.CurrentPlayerCanPlay);
}

std::string GameDataText(const GameData& r) {
  std::string text;
  WriteGameDataText(r, text);
  return text;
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
char* PutCards(char* p, const std::vector<CardRounsScore>& cards) {
  *p++ = '[';
  for (size_t i = 0; i < cards.size(); ++i) {
    if (i) *p++ = ',';
    p = Put(p, "{\"Suit\":");
    p = PutInt(p, cards[i].Suit);
    p = Put(p, ",\"Rank\":");
    p = PutInt(p, cards[i].Rank);
    *p++ = '}';
  }
  *p++ = ']';
  return p;
}
}  // namespace

void WriteAllRoundResultText(const std::vector<RoundWin>& rounds, std::string& out) {
  // Per card: its two names, two numbers, braces and comma; per round: the
  // names, five numbers, brackets and comma.
  constexpr size_t kCardChars = 2 * kMaxIntChars + 20;
  constexpr size_t kRoundChars = 5 * kMaxIntChars + 128;
  size_t capacity = 16;
  for (const RoundWin& w : rounds)
    capacity += kRoundChars + kCardChars * (w.ListCardPlayer_1.size() + w.ListCardPlayer_2.size());
  char* p = Begin(out, capacity);
  p = Put(p, "{\"Rounds\":[");
  for (size_t i = 0; i < rounds.size(); ++i) {
    const RoundWin& w = rounds[i];
    if (i) *p++ = ',';
    p = Put(p, "{\"RoundID\":");
    p = PutInt(p, w.RoundID);
    p = Put(p, ",\"Type\":");
    p = PutInt(p, w.Type);
    p = Put(p, ",\"PlayerWin\":");
    p = PutInt(p, w.PlayerWin);
    p = Put(p, ",\"WinDeadwood\":");
    p = PutInt(p, w.WinDeadwood);
    p = Put(p, ",\"Bonus\":");
    p = PutInt(p, w.Bonus);
    p = Put(p, ",\"ListCardPlayer_1\":");
    p = PutCards(p, w.ListCardPlayer_1);
    p = Put(p, ",\"ListCardPlayer_2\":");
    p = PutCards(p, w.ListCardPlayer_2);
    *p++ = '}';
  }
  p = Put(p, "]}");
  End(out, p);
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

void WriteStatisticsDataText(const StatisticsData& r, std::string& out) {
  char* p = Begin(out, 6 * kMaxIntChars + 64);
  p = Put(p, "{\"Round\":");
  p = PutInt(p, r.Round);
  p = Put(p, ",\"Knock\":");
  p = PutInt(p, r.Knock);
  p = Put(p, ",\"Gin\":");
  p = PutInt(p, r.Gin);
  p = Put(p, ",\"Undercut\":");
  p = PutInt(p, r.Undercut);
  p = Put(p, ",\"Played\":");
  p = PutInt(p, r.Played);
  p = Put(p, ",\"Won\":");
  p = PutInt(p, r.Won);
  *p++ = '}';
  End(out, p);
}

bool FromJson(const Json::Value& j, StatisticsData& r) {
  return Read(j, "Round", r.Round) && Read(j, "Knock", r.Knock) && Read(j, "Gin", r.Gin) &&
         Read(j, "Undercut", r.Undercut) && Read(j, "Played", r.Played) && Read(j, "Won", r.Won);
}
