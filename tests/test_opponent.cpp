#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "cards/CardNotation.h"
#include "engine/Random.h"
#include "screens/GameplayHUD.h"
#include "table/CardController.h"

namespace {

std::string Notation(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) {
    if (!text.empty()) text += ' ';
    text += FormatCardId(id);
  }
  return text;
}

std::string Name(const Card* card) { return card ? FormatCard(*card) : "-"; }

// A round with the computer's seat inert while a position is set up; Arm then hands
// the seat to the computer and starts its step the way a state change does.
class OpponentTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    moves.clear();
    rangeCalls.clear();
    gm()->onDraw = [this](const Player* p, StockType type, const Card* card) {
      Record(p, std::string("draw ") + (type == StockType::FaceUp ? "up " : "stock ") + Name(card));
    };
    gm()->onPass = [this](const Player* p) { Record(p, "pass"); };
    gm()->onDiscard = [this](const Player* p, const Card* card) { Record(p, "discard " + Name(card)); };
    gm()->onDeclare = [this](const Player* p, const std::string& kind, const Card* card) {
      Record(p, (kind == "K" ? "knock " : "declare " + kind + " ") + Name(card));
    };
  }

  // A fresh scene and round for the next case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }

  void Record(const Player* p, const std::string& move) { moves.push_back(p == p2() ? move : "user " + move); }

  // The computer's seat holds `computerHand`; `upcards` and `stockTop` go on top of
  // their piles (last = top). The user holds cards that none of these name.
  void Position(const std::string& computerHand, const std::string& upcards = "", const std::string& stockTop = "",
                const std::string& userHand = "") {
    std::set<int> used;
    for (const std::string* text : {&computerHand, &upcards, &stockTop}) {
      if (text->empty()) continue;
      for (int id : CardIds(*text)) used.insert(id);
    }
    std::vector<int> user;
    for (int id = 1; id <= 52 && user.size() < 10; ++id)
      if (!used.count(id)) user.push_back(id);
    SetHand(p1(), userHand.empty() ? Notation(user) : userHand);
    SetHand(p2(), computerHand);
    if (!upcards.empty()) SetDiscardTop(upcards);
    if (!stockTop.empty()) SetStockTop(stockTop);
    moves.clear();
  }

  // A dealt round whose turn is the computer's, with its seat not yet played.
  void DealToComputer() {
    p2()->AI = false;
    DealRound(PlayTurn::Player2);
  }

  void Arm(PlayerState state, AiDifficult diff) {
    p2()->Diff = diff;
    p2()->AI = true;
    p2()->SetState(state);
  }

  // Random::Range calls, answered with `value`.
  void ScriptRandom(int value) {
    SetRandom([this, value](int min, int max) {
      rangeCalls.emplace_back(min, max);
      return value;
    });
  }

  int DeadwoodIdsOnTop() const { return gm()->faceUpCards.empty() ? 0 : gm()->faceUpCards.back()->ID; }

  std::vector<std::string> moves;
  std::vector<std::pair<int, int>> rangeCalls;
};

// ---------- the pure evaluations ----------

TEST_F(OpponentTest, KnockAndGinTestsFollowTheDeadwoodLeftAfterTheLastCard) {
  struct Case {
    const char* hand;
    bool knock, gin;
  } cases[] = {
      {"2D 8C 9S", true, false},               // 19 - 9 = 10: exactly at the limit
      {"3D 8C 9S", false, false},              // 20 - 9 = 11
      {"AH 2H 3H 4C 5S 6H 7D", false, false},  // 22 - 7 = 15 beside the run
      {"KS", true, true},                      // the only deadwood
      {"AH 2H 3H KS", true, true},
      {"9H 9S", true, false},     // 18 - 9
      {"AH 2H 3H", true, false},  // no deadwood: the last meld card is the last card
  };
  DealToComputer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    Position(c.hand);
    for (PlayerState state : {PlayerState::Discarding, PlayerState::Drawing, PlayerState::Idle}) {
      SCOPED_TRACE(ToString(state));
      p2()->SetState(state);
      const bool discarding = state == PlayerState::Discarding;
      EXPECT_EQ(p2()->AiCheckKnock(), discarding && c.knock);
      EXPECT_EQ(p2()->AiCheckGin(), discarding && c.gin);
    }
  }
}

TEST_F(OpponentTest, MeldCheckLooksAtTheWholeHandWithTheCandidate) {
  struct Case {
    const char* hand;
    const char* guess;
    bool meld;
  } cases[] = {
      {"2H 5D 9S JC 3C 6H 10D QS 4S KH", "7C", false},
      {"2H 5D 9S JC 3C 6H 10D QS 4S KH", "8C", false},
      {"2H 5D 9S JC 3C 6H 10D QS 4S KH", "KD", false},  // a pair with K♥ only
      {"8H 8D 2S 4C 6D JH QC KS 3H 10S", "8C", true},   // completes a set
      {"2H 5D 9S JC 3C 6H 10D QS 4S KH", "4H", false},
      {"2H 3H 9S JC 5C 6S 10D QS 7D KH", "4H", true},  // completes a run
      {"4S 5S 6S 2H 9D JC 3C 8H 10C KH", "KD", true},  // the hand already holds a run
      {"5H 6H 7D 7C 2S 4C 9D JH QC KS", "7H", true},   // both a set and a run
  };
  DealToComputer();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " + " + c.guess);
    Position(c.hand);
    const Card* guess = gm()->GetCardDataById(CardIds(c.guess).at(0));
    EXPECT_EQ(p2()->AiCheckCardCanMakeRunOrSet(guess), c.meld);
  }
}

TEST_F(OpponentTest, DeadwoodWithACandidateKeepsTheSetsFirstListOnATie) {
  struct Case {
    const char* hand;
    const char* guess;
    int points;       // checkGuessCardIsLast false
    int checkedLast;  // checkGuessCardIsLast true
  } cases[] = {
      // A♠ 3♦ 4♠ 5♦ are the deadwood beside two runs.
      {"2H 3H 4H 5C 6C 7C AS 3D 4S 5D", "10S", 23, -1},
      {"2H 3H 4H 5C 6C 7C AS 3D 4S 5D", "9S", 22, -1},
      {"2H 3H 4H 5C 6C 7C AS 3D 4S 5D", "8C", 13, 13},  // joins a run
      {"2H 3H 4H 5C 6C 7C AS 3D 4S 5D", "2S", 15, 15},  // not the highest
      // With 7♥ both passes leave 12: runs-first 6♦ 6♣, sets-first 5♥ 7♥. The
      // sets-first list ends with the candidate.
      {"5H 6H 6D 6C 10S JS QS 8C 9C 10C", "7H", 12, -1},
      {"5H 6H 6D 6C 10S JS QS 8C 9C 10C", "KD", 15, -1},
      // Runs-first leaves 6♦ 6♣ (12), sets-first 4♥ 5♥ (9): 5♥ ends the kept list.
      {"5H 6H 6D 6C 10S JS QS 8C 9C 10C", "4H", 9, 9},
  };
  DealToComputer();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " + " + c.guess);
    Position(c.hand);
    const Card* guess = gm()->GetCardDataById(CardIds(c.guess).at(0));
    EXPECT_EQ(p2()->AiCaculateDeadwoodToDrawing(guess, false), c.points);
    EXPECT_EQ(p2()->AiCaculateDeadwoodToDrawing(guess, true), c.checkedLast);
  }
  // With no cards in the hand nothing is counted, the candidate included.
  const Card* king = gm()->GetCardDataById(CardIds("KS").at(0));
  std::vector<CardController*> held = std::move(p2()->Cards);
  p2()->Cards.clear();
  EXPECT_EQ(p2()->AiCaculateDeadwoodToDrawing(king, false), 0);
  EXPECT_EQ(p2()->AiCaculateDeadwoodToDrawing(king, true), -1);
  p2()->Cards = std::move(held);
}

TEST_F(OpponentTest, WaitForGinRowsCountPairsSequencesAndLooseCards) {
  struct Case {
    const char* hand;
    bool wait;
  } cases[] = {
      {"2C 3D 4D", true},             // one sequence, one loose card
      {"9H 9S KC", true},             // one pair, one loose card
      {"AS 2H 3H 5C 6D", false},      // one sequence, three loose
      {"2C 5H 9S JD", false},         // nothing but loose cards
      {"5D 6D 9H 9S", true},          // one of each, nothing loose
      {"9H 9S 2C 5D", true},          // one pair, two loose
      {"2H 2D 5C 5S 9H", true},       // two pairs, one loose
      {"2H 2D 5C 5S 9H JC", false},   // two pairs, two loose
      {"2H 3H 5D 6D 9C", true},       // two sequences, one loose
      {"2H 3H 5D 6D 9C JS", false},   // two sequences, two loose
      {"2H 2D 5C 5S 9H 9D", false},   // three pairs
      {"2H 3H 5D 6D 9C 10C", false},  // three sequences
      {"AH 2H 3H", false},            // no deadwood
      {"AH 2H 3H 9C 9D", true},       // the run stays out of the count
      {"KS", false},
  };
  DealToComputer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    Position(c.hand);
    EXPECT_EQ(p2()->AiCaculateDecideWaitGinOrNot(), c.wait);
  }
}

TEST_F(OpponentTest, DiscardChoiceTakesLooseCardThenSequenceTopThenPair) {
  struct Case {
    const char* hand;
    bool waitForGin;
    const char* expected;  // nullptr: no preference
  } cases[] = {
      {"2C 3D 4D", true, "2C"},        {"2C 3D 4D", false, "4D"},  // 2♣ is below a seven
      {"9H 9S KC", true, "KC"},        {"9H 9S KC", false, "KC"},
      {"AS 2H 3H 5C 6D", false, "3H"}, {"AS 2H 3H 5C 7D", false, "7D"},  // a seven is thrown
      {"2C 5H 9S JD", false, "JD"},    {"5D 6D 9H 9S", true, "6D"},      // sequences before pairs
      {"5D 6D 9H 9S", false, "6D"},    {"AS 3D 5C 9H 9S", false, "9S"},
      {"4C 4S 9H 9D", false, "9D"},    // the highest pair, its later suit
      {"5H 6H 2C 3C", false, "3C"},    // the last suit's sequence
      {"5H 6H 6D", true, "5H"},        // the pair takes 6♥ before any sequence
      {"5H 6H 7H 8D 8C", true, "8C"},  // the run is not a near-meld
      {"3D 4S 5C 6H", false, nullptr}, {"3D 4S 5C 6H", true, "6H"},
      {"AH 2H 3H", false, nullptr},
  };
  DealToComputer();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + (c.waitForGin ? " waiting" : ""));
    Position(c.hand);
    p2()->WaitForGin = c.waitForGin;
    EXPECT_EQ(p2()->AiCaculateCardIdToDiscard(), c.expected ? CardIds(c.expected).at(0) : -1);
  }
}

// ---------- the drawing step ----------

TEST_F(OpponentTest, DrawingDecisionByLevel) {
  const char* noMeld = "2H 5D 9S JC 3C 6H 10D QS 4S KH";
  const char* withRun = "4S 5S 6S 2H 9D JC 3C 8H 10C KH";
  const char* withPair = "8H 8D 2S 4C 6D JH QC KS 3H 10S";
  const char* twoRuns = "2H 3H 4H 5C 6C 7C AS 3D 4S 5D";  // A♠ 3♦ 4♠ 5♦: 13
  const char* sixes = "5H 6H 6D 6C 10S JS QS 8C 9C 10C";
  struct Case {
    const char* name;
    AiDifficult diff;
    bool canPass;
    const char* hand;
    const char* up;
    const char* stock;
    int random;  // answer of Random::Range, -1 when it must not be asked
    const char* expected;
  } cases[] = {
      {"Easy takes the first upcard", AiDifficult::Easy, true, noMeld, "KS", "AC", -1, "draw up KS"},
      {"Easy, 50 takes the upcard", AiDifficult::Easy, false, noMeld, "KS", "AC", 50, "draw up KS"},
      {"Easy, 0 takes the upcard", AiDifficult::Easy, false, noMeld, "KS", "AC", 0, "draw up KS"},
      {"Easy, 51 draws", AiDifficult::Easy, false, noMeld, "AC", "KS", 51, "draw stock KS"},
      {"Easy, 99 draws", AiDifficult::Easy, false, noMeld, "AC", "KS", 99, "draw stock KS"},
      {"Normal takes the first upcard", AiDifficult::Normal, true, noMeld, "KS", "AC", -1, "draw up KS"},
      {"Normal tie goes to the stock", AiDifficult::Normal, false, twoRuns, "10S", "10D", -1, "draw stock 10D"},
      {"Normal one point better", AiDifficult::Normal, false, twoRuns, "9S", "10D", -1, "draw up 9S"},
      {"Normal worse upcard", AiDifficult::Normal, false, twoRuns, "10S", "2S", -1, "draw stock 2S"},
      {"Normal, tie of the passes", AiDifficult::Normal, false, sixes, "7H", "KD", -1, "draw up 7H"},
      {"Hard takes a seven", AiDifficult::Hard, true, noMeld, "7C", "AD", -1, "draw up 7C"},
      {"Hard passes an eight", AiDifficult::Hard, true, noMeld, "8C", "AD", -1, "pass"},
      {"Hard takes an eight for a set", AiDifficult::Hard, true, withPair, "8C", "AD", -1, "draw up 8C"},
      {"Hard takes K♦ beside a run", AiDifficult::Hard, true, withRun, "KD", "AD", -1, "draw up KD"},
      {"Hard, highest deadwood upcard", AiDifficult::Hard, false, twoRuns, "9S", "10D", -1, "draw stock 10D"},
      {"Hard, upcard joins a run", AiDifficult::Hard, false, twoRuns, "8C", "10D", -1, "draw up 8C"},
      {"Hard, upcard not the highest", AiDifficult::Hard, false, twoRuns, "2S", "10D", -1, "draw up 2S"},
      {"Hard, tie of the passes", AiDifficult::Hard, false, sixes, "7H", "KD", -1, "draw stock KD"},
      {"Hard, last card and any stock card", AiDifficult::Hard, false, twoRuns, "QH", "KC", -1, "draw stock KC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    DealToComputer();
    Position(c.hand, c.up, c.stock);
    gm()->TotalPassCount = c.canPass ? 2 : 0;
    rangeCalls.clear();
    ScriptRandom(c.random);
    Arm(PlayerState::Drawing, c.diff);
    Step(0.2);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(p2()->State(), PlayerState::Drawing);
    Step(0.1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], c.expected);
    if (c.random < 0) {
      EXPECT_TRUE(rangeCalls.empty());
    } else {
      ASSERT_EQ(rangeCalls.size(), 1u);
      EXPECT_EQ(rangeCalls[0], std::make_pair(0, 100));
    }
    // A draw leads on to the discard step with eleven cards.
    if (std::string(c.expected) != "pass") {
      EXPECT_TRUE(WaitForState(p2(), PlayerState::Discarding, 1.0));
      EXPECT_EQ(p2()->Cards.size(), 11u);
    }
  }
}

TEST_F(OpponentTest, HardPassShowsThePassStatusAndHandsTheTurnOver) {
  DealToComputer();
  Position("2H 5D 9S JC 3C 6H 10D QS 4S KH", "8C");
  ASSERT_TRUE(gm()->CanPass());
  const int passes = gm()->TotalPassCount;
  Arm(PlayerState::Drawing, AiDifficult::Hard);
  Step(0.3);
  ASSERT_EQ(moves, std::vector<std::string>{"pass"});
  EXPECT_EQ(gm()->TotalPassCount, passes - 1);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  EXPECT_EQ(p1()->State(), PlayerState::Drawing);
  EXPECT_EQ(p2()->Cards.size(), 10u);
  EXPECT_EQ(DeadwoodIdsOnTop(), CardIds("8C")[0]);
  Step(0.2);
  EXPECT_GT(hud()->Player2Pass->color.a, 0.0f);
  EXPECT_EQ(hud()->Player1Pass->color.a, 0.0f);
}

// ---------- the discard step ----------

TEST_F(OpponentTest, DiscardDecisionByLevel) {
  const AiDifficult easy = AiDifficult::Easy, normal = AiDifficult::Normal, hard = AiDifficult::Hard;
  struct Case {
    AiDifficult diff;
    const char* hand;   // eleven cards
    const char* move;   // the one move made
    int waitForGin;     // Hard: expected WaitForGin; -1 for the other levels
    int deadwoodAfter;  // the computer's deadwood after the move
  } cases[] = {
      // Deadwood 2♦ 8♣ 9♠: 19 - 9 = 10, at the limit.
      {easy, "AH 2H 3H 4H 10D JD QD KD 2D 8C 9S", "knock 9S", -1, 10},
      {normal, "AH 2H 3H 4H 10D JD QD KD 2D 8C 9S", "knock 9S", -1, 10},
      // Deadwood 3♦ 8♣ 9♠: 11 points over.
      {easy, "AH 2H 3H 4H 10D JD QD KD 3D 8C 9S", "discard 9S", -1, 11},
      {normal, "AH 2H 3H 4H 10D JD QD KD 3D 8C 9S", "discard 9S", -1, 11},
      // K♠ the only deadwood.
      {easy, "AH 2H 3H 4D 5D 6D 7C 8C 9C 10C KS", "knock KS", -1, 0},
      {normal, "AH 2H 3H 4D 5D 6D 7C 8C 9C 10C KS", "knock KS", -1, 0},
      {hard, "AH 2H 3H 4D 5D 6D 7C 8C 9C 10C KS", "knock KS", 0, 0},
      // Eleven cards in melds: the knock throws the set's last card.
      {easy, "3H 4H 5H 6H 9C 10C JC QC KH KD KS", "knock KS", -1, 20},
      {normal, "3H 4H 5H 6H 9C 10C JC QC KH KD KS", "knock KS", -1, 20},
      {hard, "3H 4H 5H 6H 9C 10C JC QC KH KD KS", "knock KS", 0, 20},
      // Deadwood 2♣ 3♦ 4♦: Easy and Normal knock, Hard holds out for gin.
      {easy, "6H 7H 8H 9H 10H JS QS KS 2C 3D 4D", "knock 4D", -1, 5},
      {normal, "6H 7H 8H 9H 10H JS QS KS 2C 3D 4D", "knock 4D", -1, 5},
      {hard, "6H 7H 8H 9H 10H JS QS KS 2C 3D 4D", "discard 2C", 1, 7},
      {hard, "AH 2H 3H 4H 5D 6D 7D 8D 9H 9S KC", "discard KC", 1, 18},
      {hard, "9C 10C JC JH QH KH AS 2H 3H 5C 6D", "discard 3H", 0, 14},
      {easy, "9C 10C JC JH QH KH AS 2H 3H 5C 6D", "discard 6D", -1, 11},  // 17 - 6 = 11
      {hard, "KH KD KC 5C 6C 7C 8C 2C 5H 9S JD", "discard JD", 0, 16},
      {hard, "AC 2C 3C 4C JS QS KS 5D 6D 9H 9S", "discard 6D", 1, 23},
      // Deadwood A♠ 2♥ 3♥ 4♣ 6♦: 16 - 6 = 10, and Hard is not holding out.
      {hard, "9C 10C JC JH QH KH AS 2H 3H 4C 6D", "knock 6D", 0, 10},
      // Only loose cards below a seven: no preference, the last card goes.
      {hard, "JH QH KH 9S 10S JS QS 3D 4S 5C 6H", "discard 6H", 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.diff)) + " " + c.hand);
    Restart();
    DealToComputer();
    Position(c.hand);
    ASSERT_EQ(p2()->Cards.size(), 11u);
    const bool initialWait = c.waitForGin != 1;  // the opposite of what Hard decides
    p2()->WaitForGin = initialWait;
    Arm(PlayerState::Discarding, c.diff);
    Step(0.2);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(p2()->WaitForGin, initialWait);
    Step(0.1);
    ASSERT_EQ(moves, std::vector<std::string>{c.move});
    const bool knock = std::string(c.move).rfind("knock", 0) == 0;
    EXPECT_EQ(gm()->CurrentState(), knock ? GameState::Knocking : GameState::Playing);
    EXPECT_EQ(gm()->PlayerCallKnock, knock ? p2() : nullptr);
    EXPECT_EQ(p2()->Cards.size(), 10u);
    EXPECT_EQ(p2()->DeadwoodPoint(), c.deadwoodAfter);
    EXPECT_EQ(DeadwoodIdsOnTop(), CardIds(std::string(c.move).substr(std::string(c.move).find(' ') + 1))[0]);
    if (c.waitForGin >= 0) {
      EXPECT_EQ(p2()->WaitForGin, c.waitForGin == 1);
    } else {
      EXPECT_EQ(p2()->WaitForGin, initialWait);  // only Hard writes it
    }
    if (!knock) {
      // The discard lands and the turn passes to the user.
      Step(0.5);
      EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
      EXPECT_EQ(p1()->State(), PlayerState::Drawing);
    }
    EXPECT_TRUE(AllCardsOnce());
  }
}

TEST_F(OpponentTest, KnocksAreScoredFromTheTenCardsLeft) {
  // The user holds three sets and 5♦: 5 points, nothing to lay off.
  const char* user = "AD AC AS 2D 2C 2S 4D 4C 4S 5D";
  struct Case {
    const char* hand;
    WinType type;
    PlayTurn winner;
    int winDeadwood, bonus;
  } cases[] = {
      // K♠ the only deadwood: a gin worth the user's 5 plus 25.
      {"AH 2H 3H 4H 5H 6C 7C 8C 9C 10C KS", WinType::GoGin, PlayTurn::Player2, 5, 25},
      // All eleven in melds: K♠ goes, K♥ K♦ stay as 20 points, and the user undercuts.
      {"3H 4H 5H 6H 9C 10C JC QC KH KD KS", WinType::UnderCut, PlayTurn::Player1, 15, 25},
  };
  for (AiDifficult diff : {AiDifficult::Easy, AiDifficult::Normal, AiDifficult::Hard}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(ToString(diff)) + " " + c.hand);
      Restart();
      DealToComputer();
      Position(c.hand, "", "", user);
      ASSERT_EQ(p1()->DeadwoodPoint(), 5);
      Arm(PlayerState::Discarding, diff);
      ASSERT_TRUE(StepUntil([&] { return !gm()->RoundWins.empty(); }, 3));
      EXPECT_EQ(moves, std::vector<std::string>{"knock KS"});
      const RoundWin& win = gm()->RoundWins.back();
      EXPECT_EQ(win.Type, c.type);
      EXPECT_EQ(win.PlayerWin, c.winner);
      EXPECT_EQ(win.WinDeadwood, c.winDeadwood);
      EXPECT_EQ(win.Bonus, c.bonus);
      EXPECT_EQ(win.ListCardPlayer_2.size(), 10u);
    }
  }
}

// ---------- the step driver ----------

TEST_F(OpponentTest, StepsStartOnlyForTheComputerSeat) {
  DealToComputer();
  const size_t before = scene->routines.Count();
  p1()->SetState(PlayerState::Drawing);
  p1()->SetState(PlayerState::Discarding);
  EXPECT_EQ(scene->routines.Count(), before);  // ended at once
  p1()->SetState(PlayerState::Idle);
  p2()->AI = true;
  p2()->SetState(PlayerState::Drawing);
  EXPECT_EQ(scene->routines.Count(), before + 1);
}

TEST_F(OpponentTest, StepThatFiresAfterItsSeatLeftTheStateDoesNothing) {
  struct Case {
    const char* name;
    PlayerState start;
    AiDifficult diff;
    std::function<void()> leave;
  } cases[] = {
      {"draw, seat idle", PlayerState::Drawing, AiDifficult::Easy, [this] { p2()->SetState(PlayerState::Idle); }},
      {"draw, seat now discarding", PlayerState::Drawing, AiDifficult::Easy,
       [this] {
         p2()->AI = false;
         p2()->SetState(PlayerState::Discarding);
       }},
      {"discard, seat idle", PlayerState::Discarding, AiDifficult::Hard, [this] { p2()->SetState(PlayerState::Idle); }},
      {"discard, seat drawing", PlayerState::Discarding, AiDifficult::Hard,
       [this] {
         p2()->AI = false;
         p2()->SetState(PlayerState::Drawing);
       }},
      {"discard, round quit", PlayerState::Discarding, AiDifficult::Hard,
       [this] { gm()->SetCurrentState(GameState::Quit); }},
      {"draw, round quit", PlayerState::Drawing, AiDifficult::Easy, [this] { gm()->SetCurrentState(GameState::Quit); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    DealToComputer();
    // A knocking hand that Hard would hold out with: any decision would show.
    Position(c.start == PlayerState::Drawing ? "2H 5D 9S JC 3C 6H 10D QS 4S KH" : "6H 7H 8H 9H 10H JS QS KS 2C 3D 4D");
    gm()->TotalPassCount = 0;
    rangeCalls.clear();
    ScriptRandom(0);
    p2()->WaitForGin = false;
    Arm(c.start, c.diff);
    Step(0.1);
    c.leave();
    const size_t hand = p2()->Cards.size();
    const GameState round = gm()->CurrentState();
    Step(0.3);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(rangeCalls.empty());
    EXPECT_FALSE(p2()->WaitForGin);  // the arrangement was not read
    EXPECT_EQ(p2()->Cards.size(), hand);
    EXPECT_EQ(gm()->CurrentState(), round);
  }
}

TEST_F(OpponentTest, PendingStepsMakeOneMoveBetweenThem) {
  for (PlayerState start : {PlayerState::Drawing, PlayerState::Discarding}) {
    SCOPED_TRACE(ToString(start));
    Restart();
    DealToComputer();
    Position(start == PlayerState::Drawing ? "2H 5D 9S JC 3C 6H 10D QS 4S KH" : "AH 2H 3H 4H 10D JD QD KD 3D 8C 9S");
    gm()->TotalPassCount = 0;
    Arm(start, AiDifficult::Normal);
    Step(0.1);
    p2()->SetState(start);  // a second step, 0.1 s behind the first
    Step(0.05);
    p2()->SetState(start);  // and a third
    Step(0.12);
    ASSERT_EQ(moves.size(), 1u);
    Step(0.25);  // the later steps fire and find the seat idle
    EXPECT_EQ(moves.size(), 1u);
    if (start == PlayerState::Drawing) {
      EXPECT_EQ(p2()->Cards.size(), 11u);
    } else {
      EXPECT_EQ(p2()->Cards.size(), 10u);
    }
    EXPECT_TRUE(AllCardsOnce());
  }
}

TEST_F(OpponentTest, UnknownDifficultyMakesNoMove) {
  for (PlayerState start : {PlayerState::Drawing, PlayerState::Discarding}) {
    SCOPED_TRACE(ToString(start));
    Restart();
    DealToComputer();
    Position(start == PlayerState::Drawing ? "2H 5D 9S JC 3C 6H 10D QS 4S KH" : "AH 2H 3H 4D 5D 6D 7C 8C 9C 10C KS");
    rangeCalls.clear();
    ScriptRandom(0);
    Arm(start, static_cast<AiDifficult>(4));  // one past Expert
    Step(1.0);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(rangeCalls.empty());
    EXPECT_EQ(p2()->State(), start);
    EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
  }
}

// ---------- pausing ----------

TEST_F(OpponentTest, RefusedMoveWhilePausedIsMadeAQuarterSecondAfterThePause) {
  struct Case {
    const char* name;
    PlayerState start;
    const char* hand;
    const char* move;
  } cases[] = {
      {"draw", PlayerState::Drawing, "2H 5D 9S JC 3C 6H 10D QS 4S KH", "draw stock AC"},
      {"discard", PlayerState::Discarding, "AH 2H 3H 4H 10D JD QD KD 3D 8C 9S", "discard 9S"},
      {"knock", PlayerState::Discarding, "AH 2H 3H 4D 5D 6D 7C 8C 9C 10C KS", "knock KS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    DealToComputer();
    Position(c.hand, "KC", "AC");
    gm()->TotalPassCount = 0;
    const size_t hand = p2()->Cards.size();
    Arm(c.start, AiDifficult::Normal);
    Step(0.1);
    gm()->SetIsPauseGame(true);
    Step(0.4);  // the step fires while paused: the move is refused
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(p2()->State(), c.start);
    EXPECT_EQ(p2()->Cards.size(), hand);
    EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
    EXPECT_EQ(gm()->PlayerCallKnock, nullptr);
    Step(2.0);
    EXPECT_TRUE(moves.empty());
    gm()->SetIsPauseGame(false);
    Step(0.2);
    EXPECT_TRUE(moves.empty());
    Step(0.1);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0], c.move);
    Step(1.0);  // a draw goes on to its discard; the refused move is not made twice
    EXPECT_EQ(std::count(moves.begin(), moves.end(), c.move), 1);
    EXPECT_TRUE(AllCardsOnce());
  }
}

TEST_F(OpponentTest, StepThatFiresWhilePausedStillDecides) {
  // A pass is not refused by the pause.
  DealToComputer();
  Position("2H 5D 9S JC 3C 6H 10D QS 4S KH", "8C");
  Arm(PlayerState::Drawing, AiDifficult::Hard);
  gm()->SetIsPauseGame(true);
  Step(0.3);
  EXPECT_EQ(moves, std::vector<std::string>{"pass"});
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  gm()->SetIsPauseGame(false);

  // Hard's discard step sets WaitForGin although its discard is refused.
  Restart();
  DealToComputer();
  Position("6H 7H 8H 9H 10H JS QS KS 2C 3D 4D");
  p2()->WaitForGin = false;
  Arm(PlayerState::Discarding, AiDifficult::Hard);
  gm()->SetIsPauseGame(true);
  Step(0.3);
  EXPECT_TRUE(p2()->WaitForGin);
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(p2()->Cards.size(), 11u);
}

TEST_F(OpponentTest, SettingsOpenedAndClosedWithinOneWaitDiscardOneCard) {
  for (const char* hand : {"AH 2H 3H 4H 10D JD QD KD 3D 8C 9S", "AH 2H 3H 4D 5D 6D 7C 8C 9C 10C KS"}) {
    SCOPED_TRACE(hand);
    Restart();
    DealToComputer();
    Position(hand);
    const size_t pile = gm()->faceUpCards.size();
    Arm(PlayerState::Discarding, AiDifficult::Normal);
    Step(0.05);
    gm()->SetIsPauseGame(true);
    Step(0.1);
    gm()->SetIsPauseGame(false);  // a second step starts, 0.15 s behind the first
    Step(0.15);
    EXPECT_EQ(moves.size(), 1u);
    Step(1.0);
    EXPECT_EQ(moves.size(), 1u);
    EXPECT_EQ(gm()->faceUpCards.size(), pile + 1);
    EXPECT_EQ(p2()->Cards.size(), 10u);
    EXPECT_TRUE(AllCardsOnce());
  }
}

}  // namespace
