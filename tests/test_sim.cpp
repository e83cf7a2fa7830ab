#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "sim/Simulator.h"

// Whole rounds through the real controller, with every card checked after
// every event: a rule that loses or duplicates a card fails here.
TEST(Simulator, PlaysRoundsWithEveryCardInPlace) {
  struct Case {
    AiDifficult p1, p2;
    int rounds;
  } cases[] = {
      {AiDifficult::Normal, AiDifficult::Hard, 200},
      {AiDifficult::Easy, AiDifficult::Easy, 60},
      {AiDifficult::Hard, AiDifficult::Hard, 60},
  };
  for (const Case& c : cases) {
    SimConfig config;
    config.count = c.rounds;
    config.p1 = c.p1;
    config.p2 = c.p2;
    config.seed = 20261223;
    SimResult r = RunSimulation(config);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rounds, c.rounds);
    int ended = r.endless;
    for (int n : r.endings) ended += n;
    EXPECT_EQ(ended, c.rounds);
    if (c.p1 == AiDifficult::Easy) EXPECT_EQ(r.endless, 0);  // an Easy seat never counts as a loop
  }
}

TEST(Simulator, SameSeedSameGames) {
  SimConfig config;
  config.count = 30;
  config.seed = 99;
  SimResult a = RunSimulation(config), b = RunSimulation(config);
  EXPECT_EQ(a.endings, b.endings);
  EXPECT_EQ(a.points, b.points);
  EXPECT_EQ(a.events, b.events);
}

TEST(Simulator, RecordsOneLinePerRoundWithItsMoves) {
  std::string path = ::testing::TempDir() + "sim-record.jsonl";
  std::remove(path.c_str());
  SimConfig config;
  config.count = 5;
  config.seed = 3;
  config.p1 = AiDifficult::Hard;
  config.p2 = AiDifficult::Easy;
  config.recordFile = path;
  SimResult r = RunSimulation(config);
  ASSERT_TRUE(r.ok) << r.error;
  std::ifstream in(path);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    auto j = nlohmann::json::parse(line);
    ASSERT_EQ(j["Stock"].size(), 52u);
    EXPECT_EQ(j["P1"], 2);
    EXPECT_EQ(j["P2"], 0);
    ASSERT_FALSE(j["Moves"].empty());
    // Every round starts with a draw or a pass by the seat to play first.
    auto first = j["Moves"][0];
    EXPECT_TRUE(first[1] == "U" || first[1] == "S" || first[1] == "P");
    if (!j["RoundWin"].is_null()) {
      EXPECT_TRUE(j["RoundWin"].contains("Type"));
    }
  }
  EXPECT_EQ(lines, 5);
}

TEST(Simulator, MatchesEndAtTheTarget) {
  SimConfig config;
  config.count = 3;
  config.matches = true;
  config.p1 = AiDifficult::Hard;
  config.p2 = AiDifficult::Easy;
  config.seed = 5;
  SimResult r = RunSimulation(config);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.matches, 3);
  EXPECT_GE(r.rounds, 3);
}
