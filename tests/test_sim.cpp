/*
 * Runs simulated games and checks their totals, their record file and their printed summary, then
 * tries the card check by itself. The simulator tests fill a SimConfig, and except for the
 * printing test they pass it to RunSimulation and read the SimResult; ok is asserted before the
 * counts are read. The last test deals a real round through the fixture, spoils the stock or the
 * pile, expects CardsInPlace to refuse it with a fitting reason, and puts the table back before
 * the next case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "cards/Card.h"
#include "sim/Simulator.h"
#include "table/CardController.h"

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
    // A fixed seed lets a failing round come up again on the next run.
    config.seed = 20261223;
    SimResult r = RunSimulation(config);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rounds, c.rounds);
    // A round finishes in one of the counted endings or as endless, so the sum must give the
    // rounds asked for, 200 in the first case.
    int ended = r.endless;
    for (int n : r.endings) ended += n;
    EXPECT_EQ(ended, c.rounds);
    if (c.p1 == AiDifficult::Easy) {
      EXPECT_EQ(r.endless, 0);  // an Easy seat never counts as a loop
    }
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
  // Removed first, so that lines left by an earlier run cannot count towards the five.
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
    // Difficulties are recorded as numbers, Hard as 2 and Easy as 0, so swapped seats would show
    // here.
    EXPECT_EQ(j["P1"], 2);
    EXPECT_EQ(j["P2"], 0);
    ASSERT_FALSE(j["Moves"].empty());
    // Every round starts with a draw or a pass by the seat to play first.
    auto first = j["Moves"][0];
    EXPECT_TRUE(first[1] == "U" || first[1] == "S" || first[1] == "P");
    // A null result passes, and so does an absent one, because indexing a non-const JSON object
    // adds the member as null.
    if (!j["RoundWin"].is_null()) {
      EXPECT_TRUE(j["RoundWin"].contains("Type"));
    }
  }
  EXPECT_EQ(lines, 5);
}

TEST(Simulator, AFailedRecordWriteIsAnError) {
  SimConfig config;
  config.count = 3;
  config.seed = 3;
  // Where this device exists it can be opened but refuses the data written to it, so the failure
  // comes from the write and not from the open.
  config.recordFile = "/dev/full";
  if (!std::ifstream(config.recordFile)) GTEST_SKIP() << "no full device here";
  SimResult r = RunSimulation(config);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot write"), std::string::npos) << r.error;
}

// Scripts read the summary from stdout: a failure goes to the error stream
// alone, the summary stays whole.
TEST(Simulator, AFailureIsPrintedApartFromTheSummary) {
  SimConfig config;
  SimResult r;
  r.rounds = 4;
  std::ostringstream out, err;
  PrintSimulation(config, r, out, err);
  // The space after the 4 keeps a count such as 40 from matching.
  EXPECT_NE(out.str().find("rounds 4 "), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");

  r.ok = false;
  r.error = "cannot open rounds.jsonl for appending";
  std::ostringstream failedOut, failedErr;
  PrintSimulation(config, r, failedOut, failedErr);
  EXPECT_EQ(failedOut.str(), out.str());
  EXPECT_EQ(failedErr.str(), "FAILED: cannot open rounds.jsonl for appending\n");
}

TEST(Simulator, MatchesEndAtTheTarget) {
  SimConfig config;
  config.count = 3;
  // With matches set, count is a number of matches. A match takes at least one round, so three
  // matches give three rounds or more.
  config.matches = true;
  config.p1 = AiDifficult::Hard;
  config.p2 = AiDifficult::Easy;
  config.seed = 5;
  SimResult r = RunSimulation(config);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.matches, 3);
  EXPECT_GE(r.rounds, 3);
}

namespace {
class CardCheckTest : public GameFixture {};
}  // namespace

// Each way a table can be wrong fails the check and is told.
TEST_F(CardCheckTest, EveryWayOfLosingOrDoublingACardFails) {
  DealRound();
  std::string why;
  ASSERT_TRUE(CardsInPlace(*gm(), why)) << why;
  const std::vector<const Card*> stock = gm()->faceDownCards, pile = gm()->faceUpCards;
  // Puts back the stock and the pile alone, which is enough because no case below changes a hand.
  auto restore = [&] {
    gm()->faceDownCards = stock;
    gm()->faceUpCards = pile;
  };
  // Ids next to 1..52 and far outside it.
  Card outside[] = {{0, CardSuit::Heart, CardRank::A},
                    {53, CardSuit::Heart, CardRank::A},
                    {65, CardSuit::Heart, CardRank::A},
                    {-63, CardSuit::Heart, CardRank::A}};
  // A replaced card leaves 52 cards in number, so counting them would not find it. The place told
  // is where the card is met the second time: the stock comes before the pile and the hands, so a
  // hand's card added to the stock is told as second in a hand.
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* told;
  } cases[] = {
      {"a stock card also on the pile", [&] { gm()->faceUpCards.push_back(gm()->faceDownCards.front()); },
       "twice (second in discard pile)"},
      {"a stock card twice in the stock", [&] { gm()->faceDownCards.push_back(gm()->faceDownCards.front()); },
       "twice (second in stock)"},
      {"a card gone", [&] { gm()->faceDownCards.pop_back(); }, "1 cards missing"},
      {"a card replaced by another", [&] { gm()->faceDownCards[0] = gm()->faceDownCards[1]; }, "twice"},
      {"the pile emptied", [&] { gm()->faceUpCards.clear(); }, "cards missing"},
      {"a stock card also in a hand", [&] { gm()->faceDownCards.push_back(p1()->Cards.front()->Card()); },
       "twice (second in a hand)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    // Emptied so that the previous case's reason cannot satisfy the search below.
    why.clear();
    EXPECT_FALSE(CardsInPlace(*gm(), why));
    EXPECT_NE(why.find(c.told), std::string::npos) << why;
    restore();
  }
  for (const Card& bad : outside) {
    SCOPED_TRACE(bad.ID);
    // The bad card takes a stock card's place, so the number of cards stays right and the id
    // itself has to be noticed.
    gm()->faceDownCards[0] = &bad;
    why.clear();
    EXPECT_FALSE(CardsInPlace(*gm(), why));
    EXPECT_NE(why.find("card " + std::to_string(bad.ID)), std::string::npos) << why;
    restore();
  }
  // The restored table passes again, so the refusals came from the spoiling and not from something
  // left behind.
  EXPECT_TRUE(CardsInPlace(*gm(), why)) << why;
}
