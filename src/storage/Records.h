#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "cards/CardRounsScore.h"
#include "cards/Enums.h"
#include "engine/Json.h"

// The stored records. Their JSON texts persist between runs: members are
// written in the order and under the names of their field lists (below),
// enumerations as their numbers, so neither the order nor the names may change.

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
  // The round's commitment, as DealData's members of the same names. Only
  // read: saves of earlier versions carried it here, the game now stores it
  // once a round as DealData and leaves these empty (so not written).
  std::vector<int32_t> DealtStock{};
  std::string Salt{};
  std::string DealFingerprint{};

  friend bool operator==(const GameData&, const GameData&) = default;
};

// The commitment to the stock of the round in progress (round/DealCommitment.h),
// stored once at the deal beside its saved round, so that a resumed round
// still opens it at its end.
struct DealData {
  int32_t RoundID = 0;                // the saved round it belongs to
  std::vector<int32_t> DealtStock{};  // the 52 card IDs in dealt order
  std::string Salt{};                 // hex
  std::string DealFingerprint{};      // the hex digits shown before the deal

  friend bool operator==(const DealData&, const DealData&) = default;
};

// One move of a round: [seat, kind] for a pass ("P"), a gin before the draw
// ("G") or a big gin ("B"); [seat, kind, card ID] for a draw from the upcard
// ("U") or the stock ("S"), a discard ("D") and a knock ("K", its discard).
// The form of the moves of a recorded round's line.
struct RoundMove {
  PlayTurn Seat = PlayTurn::Player1;
  std::string Kind;
  int32_t CardId = 0;

  // Whether the kind carries a card ID in its stored form.
  bool HasCard() const { return Kind != "P" && Kind != "G" && Kind != "B"; }
  friend bool operator==(const RoundMove&, const RoundMove&) = default;
};

// One finished round: who won, how, and both hands in arrangement order.
// Rounds stored by older versions have no deal and no moves.
struct RoundWin {
  int32_t RoundID = 0;
  WinType Type = WinType::Knock;
  PlayTurn PlayerWin = PlayTurn::Prepare;  // Prepare for a drawn round
  int32_t WinDeadwood = 0;
  int32_t Bonus = 0;
  std::vector<CardRounsScore> ListCardPlayer_1;
  std::vector<CardRounsScore> ListCardPlayer_2;
  // The deal's commitment, opened: as GameData's members of the same names.
  std::vector<int32_t> DealtStock{};
  std::string Salt{};
  std::string DealFingerprint{};
  // Every move from the first draw to the declaration; empty for a round
  // resumed from the store, whose earlier moves were not kept.
  std::vector<RoundMove> Moves{};

  // The round's result alone: what older versions stored and what a recorded
  // round's line holds.
  RoundWin Result() const {
    return {RoundID, Type, PlayerWin, WinDeadwood, Bonus, ListCardPlayer_1, ListCardPlayer_2, {}, {}, {}, {}};
  }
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
  // The computer's deadwood count reads "?" during play; absent in older files: shown.
  bool HideComputerDeadwood = false;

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
  int32_t HintsUsed = 0;  // hints shown at the table; older files have none

  friend bool operator==(const StatisticsData&, const StatisticsData&) = default;
};

// The ranges of the stored numbers. Records come from outside: a number out
// of its range makes its record unreadable. They are wide of anything the
// game stores and narrow enough that the game's sums over them (a match's
// score over every round of its history) stay far from overflowing.
namespace Stored {
// A match's rounds (RoundIDs 0, 1, ...): each is recorded once.
inline constexpr int32_t kMaxRounds = 100'000;
// A round's turns: drawing the upcard back and forth never ends a round.
inline constexpr int32_t kMaxTurns = 1'000'000;
// A round's points and bonus: the deadwood of a hand is below 100, a bonus 31 at most.
inline constexpr int32_t kMaxPoints = 1'000;
inline constexpr Json::Range kRoundId{0, kMaxRounds - 1};
inline constexpr Json::Range kTurnNumber{0, kMaxTurns};
// Two passes open a round; fewer than none only after passes past them, one a turn.
inline constexpr Json::Range kPassCount{-kMaxTurns, 2};
inline constexpr Json::Range kPoints{0, kMaxPoints};
inline constexpr Json::Range kCount{0, std::numeric_limits<int32_t>::max()};
}  // namespace Stored

// One more of a stored count, which stays at its highest value once there.
inline void CountOneMore(int32_t& count) {
  if (count < Stored::kCount.max) ++count;
}

// The stored members of each record, under the rules of engine/Json.h
// (Json::ToText / Json::FromText).
template <>
struct Json::Fields<CardRounsScore> {
  static constexpr std::tuple list{Field{"Suit", &CardRounsScore::Suit}, Field{"Rank", &CardRounsScore::Rank}};
};

template <>
struct Json::Fields<PlayerStatus> {
  static constexpr std::tuple list{Field{"PlayerName", &PlayerStatus::PlayerName},
                                   Field{"State", &PlayerStatus::State}};
};

template <>
struct Json::Fields<GameData> {
  static constexpr std::tuple list{Field{"RoundID", &GameData::RoundID, Stored::kRoundId},
                                   Field{"CardsPlayer1", &GameData::CardsPlayer1},
                                   Field{"CardsPlayer2", &GameData::CardsPlayer2},
                                   Field{"FaceDownStock", &GameData::FaceDownStock},
                                   Field{"FaceUpStock", &GameData::FaceUpStock},
                                   Field{"TurnNumber", &GameData::TurnNumber, Stored::kTurnNumber},
                                   Field{"TotalPassCount", &GameData::TotalPassCount, Stored::kPassCount},
                                   Field{"CurrentGameState", &GameData::CurrentGameState},
                                   Field{"CurrentPlayerCanPlay", &GameData::CurrentPlayerCanPlay},
                                   Field{"DealtStock", &GameData::DealtStock, Json::kOmittedWhenEmpty},
                                   Field{"Salt", &GameData::Salt, Json::kOmittedWhenEmpty},
                                   Field{"DealFingerprint", &GameData::DealFingerprint, Json::kOmittedWhenEmpty}};
};

template <>
struct Json::Fields<DealData> {
  static constexpr std::tuple list{Field{"RoundID", &DealData::RoundID, Stored::kRoundId},
                                   Field{"DealtStock", &DealData::DealtStock}, Field{"Salt", &DealData::Salt},
                                   Field{"DealFingerprint", &DealData::DealFingerprint}};
};

// A move as the array of its stored form.
void PutText(std::string& out, const RoundMove& move);
// One move; false when the value is not a move of a seat (1 or 2) of a known
// kind, with a card ID of 0..52 where its kind carries one.
bool Get(const Json::Value& v, RoundMove& move);

template <>
struct Json::Fields<RoundWin> {
  static constexpr std::tuple list{Field{"RoundID", &RoundWin::RoundID, Stored::kRoundId},
                                   Field{"Type", &RoundWin::Type},
                                   Field{"PlayerWin", &RoundWin::PlayerWin},
                                   Field{"WinDeadwood", &RoundWin::WinDeadwood, Stored::kPoints},
                                   Field{"Bonus", &RoundWin::Bonus, Stored::kPoints},
                                   Field{"ListCardPlayer_1", &RoundWin::ListCardPlayer_1},
                                   Field{"ListCardPlayer_2", &RoundWin::ListCardPlayer_2},
                                   Field{"DealtStock", &RoundWin::DealtStock, Json::kOmittedWhenEmpty},
                                   Field{"Salt", &RoundWin::Salt, Json::kOmittedWhenEmpty},
                                   Field{"DealFingerprint", &RoundWin::DealFingerprint, Json::kOmittedWhenEmpty},
                                   Field{"Moves", &RoundWin::Moves, Json::kOmittedWhenEmpty}};
};

// Why a stored deal (the stock, the salt and the fingerprint of a round or a
// saved round) cannot be opened, or nullptr when it can or there is none. A
// stock must hold the 52 cards once each, the salt 32 hex digits and the
// fingerprint 12.
const char* DealProblem(const std::vector<int32_t>& dealtStock, const std::string& salt,
                        const std::string& fingerprint);

// A stored history comes from outside: rounds that are not readable or not
// plausible are dropped one by one (one log line each), the rest are kept.
// Fails only when the value is not an array.
bool GetPlausibleRounds(const Json::Value& v, std::vector<RoundWin>& rounds);

template <>
struct Json::Fields<AllRoundResult> {
  static constexpr std::tuple list{Field{"Rounds", &AllRoundResult::Rounds, &GetPlausibleRounds}};
};

template <>
struct Json::Fields<SettingData> {
  static constexpr std::tuple list{
      Field{"CardFaceIndex", &SettingData::CardFaceIndex}, Field{"CardBackIndex", &SettingData::CardBackIndex},
      Field{"BackgroundIndex", &SettingData::BackgroundIndex}, Field{"SoundOn", &SettingData::SoundOn},
      Field{"HideComputerDeadwood", &SettingData::HideComputerDeadwood}};
};

template <>
struct Json::Fields<MatchSettingData> {
  static constexpr std::tuple list{Field{"MatchPointIndex", &MatchSettingData::MatchPointIndex},
                                   Field{"AiDiffIndex", &MatchSettingData::AiDiffIndex}};
};

template <>
struct Json::Fields<StatisticsData> {
  static constexpr std::tuple list{Field{"Round", &StatisticsData::Round, Stored::kCount},
                                   Field{"Knock", &StatisticsData::Knock, Stored::kCount},
                                   Field{"Gin", &StatisticsData::Gin, Stored::kCount},
                                   Field{"Undercut", &StatisticsData::Undercut, Stored::kCount},
                                   Field{"Played", &StatisticsData::Played, Stored::kCount},
                                   Field{"Won", &StatisticsData::Won, Stored::kCount},
                                   Field{"HintsUsed", &StatisticsData::HintsUsed, Stored::kCount}};
};

// The JSON objects of the records, as ToJson(record) and FromJson(object, record).
using Json::FromJson;
using Json::ToJson;

// Why a round read from the store cannot be shown, or nullptr when it can.
// `earlierIds` holds the RoundIDs of the rounds kept before it.
const char* RoundWinProblem(const RoundWin& round, const std::unordered_set<int32_t>& earlierIds);

// Why a saved round cannot be continued, or nullptr when it can. `storedRounds`
// is the number of rounds in the stored history of the match. A record is
// refused when its RoundID is out of step with that history (greater than it,
// or more than one below it, which would let the history drop a later round as
// already recorded), when a card ID lies outside 1..52 or is listed twice, when
// its lists do not hold the 52 cards (for a round before or during the deal:
// when its stock does not), when after the deal a hand does not hold ten or
// eleven cards (eleven for one seat at most), when its state or seat values
// lie outside their enumerations, or when its state is one the game never
// saves (LayOff, Quit). Its numbers are range-checked on reading.
const char* GameDataProblem(const GameData& data, int storedRounds);

// The saved round can be continued: DataManager::HadSaveGame and
// GameManger::LoadAndInitGameSave both go by this.
inline bool IsResumableGameData(const GameData& data, int storedRounds) {
  return GameDataProblem(data, storedRounds) == nullptr;
}
