#include <gtest/gtest.h>

#include <random>

#include "engine/Json.h"
#include "storage/Records.h"

// The direct writer of the saved round must give exactly the serializer's text.
TEST(GameDataText, MatchesTheSerializerExactly) {
  std::mt19937 rng(11);
  for (int n = 0; n < 200; ++n) {
    GameData g;
    g.RoundID = static_cast<int32_t>(rng() % 40);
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
