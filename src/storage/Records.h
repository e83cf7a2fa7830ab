#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cards/CardRounsScore.h"
#include "cards/Enums.h"
#include "engine/Json.h"

// The stored records. Their JSON texts persist between runs: members are
// written in declaration order under the field names, enumerations as their
// numbers, so neither the order nor the names may change.

// Whose turn it is in a saved round, and that player's step.
struct PlayerStatus {
  PlayTurn PlayerName = PlayTurn::Prepare;
  PlayerState State = PlayerState::Idle;

  friend bool operator==(const PlayerStatus&, const PlayerStatus&) = default;
};

// The round in progress. Card lists hold card IDs; piles bottom first, top last.
struct GameData {
  int32_t RoundID = 0;
  std::vector<int32_t> CardsPlayer1;
  std::vector<int32_t> CardsPlayer2;
  std::vector<int32_t> FaceDownStock;
  std::vector<int32_t> FaceUpStock;
  int32_t TurnNumber = 0;
  int32_t TotalPassCount = 0;
  GameState CurrentGameState = GameState::Prepare;
  PlayerStatus CurrentPlayerCanPlay;

  friend bool operator==(const GameData&, const GameData&) = default;
};

// One finished round: who won, how, and both hands in arrangement order.
struct RoundWin {
  int32_t RoundID = 0;
  WinType Type = WinType::Knock;
  PlayTurn PlayerWin = PlayTurn::Prepare;  // Prepare for a drawn round
  int32_t WinDeadwood = 0;
  int32_t Bonus = 0;
  std::vector<CardRounsScore> ListCardPlayer_1;
  std::vector<CardRounsScore> ListCardPlayer_2;

  friend bool operator==(const RoundWin&, const RoundWin&) = default;
};

// The rounds of the current match, oldest first.
struct AllRoundResult {
  std::vector<RoundWin> Rounds;

  friend bool operator==(const AllRoundResult&, const AllRoundResult&) = default;
};

struct SettingData {
  int32_t CardFaceIndex = 0;
  int32_t CardBackIndex = 0;
  int32_t BackgroundIndex = 0;
  // False when the member is absent; "on" for a fresh installation is the
  // settings screen's default for no record at all.
  bool SoundOn = false;

  friend bool operator==(const SettingData&, const SettingData&) = default;
};

struct MatchSettingData {
  int32_t MatchPointIndex = 0;
  int32_t AiDiffIndex = 0;

  friend bool operator==(const MatchSettingData&, const MatchSettingData&) = default;
};

struct StatisticsData {
  int32_t Round = 0;
  int32_t Knock = 0;
  int32_t Gin = 0;
  int32_t Undercut = 0;
  int32_t Played = 0;
  int32_t Won = 0;

  friend bool operator==(const StatisticsData&, const StatisticsData&) = default;
};

// JSON forms, under the rules of engine/Json.h (Json::ToText / Json::FromText).
Json::Value ToJson(const CardRounsScore& r);
bool FromJson(const Json::Value& j, CardRounsScore& r);
Json::Value ToJson(const PlayerStatus& r);
bool FromJson(const Json::Value& j, PlayerStatus& r);
Json::Value ToJson(const GameData& r);
// The same text as Json::ToText(r), written directly: the round is saved
// several times a turn, and the simulator plays thousands of turns a second.
// The Write form replaces the text in `out` and keeps its room for the next.
std::string GameDataText(const GameData& r);
void WriteGameDataText(const GameData& r, std::string& out);

// The text of a GameData record written field by field, for a writer that
// takes the card IDs from somewhere other than a record (the round saves
// straight from its piles and hands). WriteGameDataText goes through it too,
// so the two give one text. In this order: the constructor with the number
// of items in all four lists together (at most), Begin, List (or a run of
// Lists, to join ranges into one list) and EndList for each list in the
// record's order, and finally End, which cuts `out` to the text written.
class GameDataTextWriter {
 public:
  GameDataTextWriter(std::string& out, size_t items);
  void Begin(int32_t roundId);
  // `idOf(item)` gives the ID an item shows; items for which `has(item)` is
  // false are left out.
  template <class Range, class IdOf>
  void List(const Range& items, IdOf idOf) {
    List(
        items, [](const auto&) { return true; }, idOf);
  }
  template <class Range, class Has, class IdOf>
  void List(const Range& items, Has has, IdOf idOf) {
    // A local cursor: the stores through it could otherwise be the member.
    char* p = p_;
    for (const auto& item : items) {
      if (!has(item)) continue;
      const int32_t id = idOf(item);
      // An ID and its comma in one four-byte store; the fourth byte is
      // written over by what follows. Each item has four bytes of room.
      if (static_cast<uint32_t>(id) < kSmallIds) {
        const uint32_t text = kIdItems[static_cast<size_t>(id)];
        std::memcpy(p, &text, 4);
        p += text >> 24;
      } else {
        p = LargeId(p, id);
      }
    }
    p_ = p;
  }
  void EndList();
  void End(int32_t turnNumber, int32_t totalPassCount, GameState state, const PlayerStatus& current);

 private:
  static constexpr uint32_t kSmallIds = 100;
  // 0 to 99 followed by a comma: the characters in the low bytes (in memory
  // order), their count in the top byte.
  static constexpr std::array<uint32_t, kSmallIds> kIdItems = [] {
    static_assert(std::endian::native == std::endian::little);
    std::array<uint32_t, kSmallIds> items{};
    for (uint32_t i = 0; i < kSmallIds; ++i) {
      const uint32_t first = '0' + (i < 10 ? i : i / 10);
      items[i] = i < 10 ? (first | uint32_t{','} << 8 | 2u << 24)
                        : (first | ('0' + i % 10) << 8 | uint32_t{','} << 16 | 3u << 24);
    }
    return items;
  }();
  // Any other number, with room made for it; gives the cursor moved on.
  [[gnu::noinline]] char* LargeId(char* p, int32_t id);

  std::string& out_;
  char* p_ = nullptr;
  int list_ = 0;  // the list being written, in record order
};
bool FromJson(const Json::Value& j, GameData& r);
Json::Value ToJson(const RoundWin& r);
bool FromJson(const Json::Value& j, RoundWin& r);
Json::Value ToJson(const AllRoundResult& r);
// The text of Json::ToText(AllRoundResult{rounds}), written directly into
// `out`: the whole history of the match is stored again after every round.
void WriteAllRoundResultText(const std::vector<RoundWin>& rounds, std::string& out);
// A stored history comes from outside: rounds that are not readable or not
// plausible are dropped one by one (one log line each), the rest are kept.
// Fails only when "Rounds" is present and not an array.
bool FromJson(const Json::Value& j, AllRoundResult& r);
Json::Value ToJson(const SettingData& r);
bool FromJson(const Json::Value& j, SettingData& r);
Json::Value ToJson(const MatchSettingData& r);
bool FromJson(const Json::Value& j, MatchSettingData& r);
Json::Value ToJson(const StatisticsData& r);
// The same text as Json::ToText(r), written directly into `out`.
void WriteStatisticsDataText(const StatisticsData& r, std::string& out);
bool FromJson(const Json::Value& j, StatisticsData& r);

// Why a round read from the store cannot be shown, or nullptr when it can.
// `earlier` holds the rounds kept before it.
const char* RoundWinProblem(const RoundWin& round, const std::vector<RoundWin>& earlier);
