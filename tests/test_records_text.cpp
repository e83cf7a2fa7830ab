/*
 * Compares the direct text writers for the saved round, the round results and the statistics with
 * Json::ToText, the reference, character for character. The random values come from generators
 * with fixed seeds, so a mismatch comes back on the next run with the same data. Edge values that
 * random data may miss, such as default objects and the ends of the 32-bit range, follow as
 * separate checks. The buffer-filling writers get one string again and again, so text left from an
 * earlier call would show.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "storage/Records.h"

// The direct writer of the saved round must give exactly the serializer's text.
TEST(GameDataText, MatchesTheSerializerExactly) {
  std::mt19937 rng(11);
  for (int n = 0; n < 200; ++n) {
    GameData g;
    g.RoundID = static_cast<int32_t>(rng() % 40);
    // Sizes run from 0 to 31, so empty lists can turn up, and values from 0 to 52.
    auto fill = [&](std::vector<int32_t>& v) {
      v.resize(rng() % 32);
      for (auto& x : v) x = static_cast<int32_t>(rng() % 53);
    };
    fill(g.CardsPlayer1);
    fill(g.CardsPlayer2);
    fill(g.FaceDownStock);
    fill(g.FaceUpStock);
    g.TurnNumber = static_cast<int32_t>(rng() % 100) - 3;
    g.TotalPassCount = static_cast<int32_t>(rng() % 3);
    g.CurrentGameState = static_cast<GameState>(rng() % 8);
    g.CurrentPlayerCanPlay = {static_cast<PlayTurn>(rng() % 3), static_cast<PlayerState>(rng() % 3)};
    ASSERT_EQ(GameDataText(g), Json::ToText(g));
  }
  EXPECT_EQ(GameDataText(GameData{}), Json::ToText(GameData{}));
}

namespace {
// The first draw picks the branch: a quarter of the values span all 32 bits, a quarter lie in
// -999..0 and half in 0..119.
int32_t AnyInt(std::mt19937& rng) {
  // Mostly small values, sometimes the far ends of the range.
  switch (rng() % 4) {
    case 0:
      return static_cast<int32_t>(rng());
    case 1:
      return -static_cast<int32_t>(rng() % 1000);
    default:
      return static_cast<int32_t>(rng() % 120);
  }
}
}  // namespace

TEST(AllRoundResultText, MatchesTheSerializerExactly) {
  std::mt19937 rng(5);
  std::string text = "left over from an earlier save, longer than some of the texts written over it";
  for (int n = 0; n < 200; ++n) {
    std::vector<RoundWin> rounds(rng() % 7);
    for (RoundWin& w : rounds) {
      w.RoundID = AnyInt(rng);
      w.Type = static_cast<WinType>(AnyInt(rng));
      w.PlayerWin = static_cast<PlayTurn>(rng() % 3);
      w.WinDeadwood = AnyInt(rng);
      w.Bonus = AnyInt(rng);
      for (auto* hand : {&w.ListCardPlayer_1, &w.ListCardPlayer_2}) {
        hand->resize(rng() % 12);
        for (CardRounsScore& c : *hand) c = {static_cast<CardSuit>(AnyInt(rng)), static_cast<CardRank>(AnyInt(rng))};
      }
    }
    WriteAllRoundResultText(rounds, text);
    ASSERT_EQ(text, Json::ToText(AllRoundResult{rounds}));
  }
  WriteAllRoundResultText({}, text);
  EXPECT_EQ(text, Json::ToText(AllRoundResult{}));
}

TEST(StatisticsDataText, MatchesTheSerializerExactly) {
  std::mt19937 rng(7);
  std::string text;
  for (int n = 0; n < 200; ++n) {
    const StatisticsData s{AnyInt(rng), AnyInt(rng), AnyInt(rng), AnyInt(rng), AnyInt(rng), AnyInt(rng)};
    WriteStatisticsDataText(s, text);
    ASSERT_EQ(text, Json::ToText(s));
  }
  // INT32_MIN has no positive counterpart, so a writer that negates first would fail; 99 and 100
  // sit on either side of a change in length.
  WriteStatisticsDataText({INT32_MIN, INT32_MAX, -1, 0, 99, 100}, text);
  EXPECT_EQ(text, Json::ToText(StatisticsData{INT32_MIN, INT32_MAX, -1, 0, 99, 100}));
}

TEST(GameDataText, ListsOfAnyNumbersAndTheReusedBufferHoldsOnlyTheLatestText) {
  GameData big;
  big.CardsPlayer1.assign(40, 52);
  big.CardsPlayer2 = {100, -1, 0, 9, 10, 99, INT32_MIN, INT32_MAX, 7};
  big.FaceUpStock = {1000};
  big.FaceDownStock = {5};
  big.TurnNumber = INT32_MIN;
  std::string text;
  WriteGameDataText(big, text);
  EXPECT_EQ(text, Json::ToText(big));
  WriteGameDataText(GameData{}, text);
  EXPECT_EQ(text, Json::ToText(GameData{}));
}
