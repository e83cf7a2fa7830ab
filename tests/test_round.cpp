/*
 * Drives whole rounds of the card game through the shared fixture, from shuffle and deal through
 * passing, drawing and discarding to the end of a round. Time moves when a test steps it, so
 * delayed work such as the deal can be stopped at a chosen moment and checked there. Tests usually
 * switch the computer's own play off first, so that player two acts on the test's calls alone. A
 * draw must settle into the discarding state before a discard is made, and the turn is checked a
 * short step after that.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "GameFixture.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "screens/GameplayHUD.h"
#include "screens/PopupRoundScoreHUD.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/StockController.h"

namespace {
// Every TEST_F gets a fresh fixture object, but the loops inside a test reuse one game, so each
// pass has to start its own round or stock.
class RoundTest : public GameFixture {};

// IDs of alternate cards from the top of an ordered deck, highest first: Expected(52, 10) gives
// 52, 50, ... 34, and Expected(51, 10) gives 51, 49, ... 33.
std::vector<int> Expected(int from, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(from - 2 * i);
  return out;
}
}  // namespace

TEST_F(RoundTest, FixedRandomSourcesKeepTheDeckInOrderAndDealUserFirst) {
  for (int value : {0, 99}) {
    for (PlayTurn first : {PlayTurn::Prepare, PlayTurn::Player2}) {
      SCOPED_TRACE(value);
      // Ignores the requested range and returns the same number on every call, which takes chance
      // out of the shuffle.
      SetRandom([value](int, int) { return value; });
      p2()->AI = false;
      DealRound(first);
      std::vector<int> user = HandIds(p1()), computer = HandIds(p2());
      // Sorted downwards to match Expected, so the check is about which cards were dealt and not
      // their order in the hand.
      std::sort(user.begin(), user.end(), std::greater<>());
      std::sort(computer.begin(), computer.end(), std::greater<>());
      EXPECT_EQ(user, Expected(52, 10));
      EXPECT_EQ(computer, Expected(51, 10));
      ASSERT_EQ(gm()->faceUpCards.size(), 1u);
      // Twenty cards, 52 down to 33, are in the hands, so 32 is turned up and 52 - 21 = 31 stay in
      // the stock. The hands are the same for both starting turns: who plays first doesn't change
      // who is dealt first.
      EXPECT_EQ(gm()->faceUpCards.back()->ID, 32);
      EXPECT_EQ(gm()->faceDownCards.size(), 31u);
      EXPECT_EQ(gm()->CurrentTurn(), first == PlayTurn::Prepare ? PlayTurn::Player1 : PlayTurn::Player2);
      EXPECT_EQ(gm()->CurrentPlayerCanPlay()->State(), PlayerState::Drawing);
      EXPECT_TRUE(AllCardsOnce());
    }
  }
}

// The game's own flow needs no idle frames: with frames only when the window
// runs them (while something moves, else at the next routine, tween end or
// time a behaviour asked for), a round of the computer against itself is
// dealt, played and scored up to its board's buttons, for each first seat.
TEST_F(RoundTest, AComputersRoundReachesItsBoardWithFramesOnlyWhenTheWindowRunsThem) {
  for (PlayTurn first : {PlayTurn::Prepare, PlayTurn::Player1, PlayTurn::Player2}) {
    SCOPED_TRACE(static_cast<int>(first));
    p1()->AI = true;
    p1()->Diff = AiDifficult::Hard;
    gm()->ResetAndStartGame(first);
    PopupRoundScoreHUD* board = hud()->PopupRoundScore;
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(StepLikeAStillWindowUntil(
        [&] { return gm()->CurrentState() == GameState::EndRound && board->BtnContinue->IsInteractable(); }, 900));
    // Closes the board so that the next starting seat doesn't begin with the last round's board
    // still open.
    board->DeActive();
  }
}

TEST_F(RoundTest, DealTimingOneCardEveryTenthOfASecond) {
  p2()->AI = false;
  gm()->ResetAndStartGame(PlayTurn::Prepare);
  // Stops just short of the one-second wait before the deal; the next step crosses it, to 1.01 s.
  Step(0.99);
  EXPECT_EQ(gm()->CurrentState(), GameState::Prepare);
  EXPECT_EQ(p1()->Cards.size(), 0u);
  Step(0.02);
  EXPECT_EQ(gm()->CurrentState(), GameState::SplitCard);
  EXPECT_EQ(p1()->Cards.size(), 1u);  // the first card at once
  Step(0.1);
  EXPECT_EQ(p2()->Cards.size(), 1u);
  // The twentieth card is due at 1.0 + 19 * 0.1 = 2.9 s, and this step brings the clock to 2.91 s.
  Step(1.8);
  EXPECT_EQ(p1()->Cards.size() + p2()->Cards.size(), 20u);
  EXPECT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 1.0));
}

// Chi-square of the top card's and the upcard's rank over many stocks.
namespace {
double ChiSquare(const std::array<int, 13>& counts, int total) {
  // With 20000 stocks each rank is expected about 1538.5 times, so a rank that is off by 100 adds
  // roughly 6.5 to the sum. The total must not be zero, as it is divided by.
  double e = total / 13.0, chi = 0;
  for (int c : counts) chi += (c - e) * (c - e) / e;
  return chi;
}
}  // namespace

TEST_F(RoundTest, SixteenPassesShuffleFairlyWhereFourDoNot) {
  // 12 degrees of freedom: 32.9 is the 0.1 % critical value.
  const double critical = 32.9;
  const int stocks = 20000;
  for (int passes : {16, 4}) {
    // Reseeded for each pass count, so both results are repeatable and don't depend on the loop's
    // order.
    Random::Seed(777);
    gm()->ShufflePassCount = passes;
    std::array<int, 13> top{}, up{};
    for (int n = 0; n < stocks; ++n) {
      gm()->CreateStock();
      const auto& s = gm()->faceDownCards;
      ++top[static_cast<size_t>(s.back()->Rank())];
      // The back of the vector is the top of the stock. Twenty cards are dealt from there, so the
      // upcard is the 21st from the end, index 31 of 52.
      ++up[static_cast<size_t>(s[s.size() - 21]->Rank())];
    }
    if (passes == 16) {
      EXPECT_LT(ChiSquare(top, stocks), critical);
      EXPECT_LT(ChiSquare(up, stocks), critical);
    } else {
      // Too few passes must fail the same test, which proves that the statistic can detect a poor
      // shuffle. The top card alone is enough to show it.
      EXPECT_GT(ChiSquare(top, stocks), critical);
    }
  }
}

TEST_F(RoundTest, CreateStockHoldsEveryCardOnce) {
  gm()->CreateStock();
  std::vector<int> ids = Ids(gm()->faceDownCards);
  std::sort(ids.begin(), ids.end());
  for (int i = 0; i < 52; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1);
  EXPECT_TRUE(gm()->faceUpCards.empty());
}

TEST_F(RoundTest, DelayedStepsOfALeftOrReplacedRoundDoNothing) {
  // 0.5 s falls in the wait before the first card; 1.45 s falls between the fifth card, at 1.4 s,
  // and the sixth.
  struct Case {
    const char* name;
    double at;  // seconds after ResetAndStartGame
    bool quit;  // Quit, else restart
  } cases[] = {
      {"deal start, quit", 0.5, true},
      {"deal start, restart", 0.5, false},
      {"during the deal, quit", 1.45, true},
      {"during the deal, restart", 1.45, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p2()->AI = false;
    gm()->ResetAndStartGame(PlayTurn::Prepare);
    Step(c.at);
    if (c.quit) {
      gm()->SetCurrentState(GameState::Quit);
      // Longer than the rest of the deal from either moment, so a step that survived would have
      // dealt cards by now.
      Step(4.0);
      EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
      EXPECT_TRUE(p1()->Cards.empty());
      EXPECT_TRUE(p2()->Cards.empty());
      EXPECT_TRUE(gm()->faceUpCards.empty());
    } else {
      gm()->ResetAndStartGame(PlayTurn::Prepare);
      // Copied before time moves on, while the new stock is still complete.
      std::vector<int> stock = Ids(gm()->faceDownCards);
      ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
      // Extra time after the deal, in which a leftover step of the replaced round would show up as
      // an eleventh card.
      Step(0.5);
      EXPECT_EQ(p1()->Cards.size(), 10u);
      EXPECT_EQ(p2()->Cards.size(), 10u);
      // Dealt from the new stock: user gets its top card, computer the next.
      EXPECT_EQ(HandIds(p1()).size(), 10u);
      EXPECT_TRUE(p1()->GetCardControllerByID(stock.back()));
      EXPECT_TRUE(p2()->GetCardControllerByID(stock[stock.size() - 2]));
      EXPECT_TRUE(AllCardsOnce());
    }
  }
}

TEST_F(RoundTest, GinWaitOfALeftRoundDoesNothing) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  // All ten cards are in melds: two runs of three and four jacks.
  SetHand(p1(), "AH 2H 3H 5C 6C 7C JS JD JH JC");
  p1()->SetState(PlayerState::Drawing);
  p1()->CallGin();
  EXPECT_EQ(gm()->CurrentState(), GameState::Knocking);
  Step(0.5);
  gm()->SetCurrentState(GameState::Quit);
  // Lets the gin delay run out; a step still pending would move the state away from Quit.
  Step(2.0);
  EXPECT_EQ(gm()->CurrentState(), GameState::Quit);
}

TEST_F(RoundTest, BothPassThenUserDrawsFromStock) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  ASSERT_TRUE(gm()->CanPass());
  EXPECT_TRUE(hud()->BtnPlayer1Pass->gameObject->activeSelf());
  gm()->Pass();
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player2);
  EXPECT_FALSE(hud()->BtnPlayer1Pass->gameObject->activeSelf());
  gm()->Pass();
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  // Two passes use up the offer of the upcard: the turn is back with the user, who must now draw.
  EXPECT_FALSE(gm()->CanPass());
  EXPECT_EQ(p1()->State(), PlayerState::Drawing);
  Tap(refs.stock->gameObject);
  EXPECT_EQ(p1()->Cards.size(), 11u);
}

TEST_F(RoundTest, TakingTheUpcardEndsPassing) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  gm()->DrawCardToPlayer(StockType::FaceUp);
  EXPECT_EQ(gm()->TotalPassCount, 0);
  EXPECT_FALSE(gm()->CanPass());
  EXPECT_TRUE(gm()->faceUpCards.empty());
  EXPECT_FALSE(refs.discard->CardSpriteRenderer->enabled);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  p1()->Discard(p1()->Cards.front(), nullptr);
  Step(0.4);
  EXPECT_EQ(p2()->State(), PlayerState::Drawing);
  EXPECT_FALSE(hud()->BtnPlayer2Pass->gameObject->activeSelf());
}

TEST_F(RoundTest, TurnWithThreeStockCardsIsPlayedWithTwoItEndsTheRound) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  // Leaves the passing phase, so the draws below count as ordinary turns.
  gm()->TotalPassCount = 0;
  // Move all but four stock cards to the discard pile's bottom.
  LeaveInStock(4);
  // The user draws (3 left), discards: the computer's turn begins with 3 and is played.
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  p1()->Discard(p1()->Cards.front(), nullptr);
  Step(0.4);
  EXPECT_EQ(gm()->CurrentState(), GameState::Playing);
  EXPECT_EQ(p2()->State(), PlayerState::Drawing);
  // Takes the stock from three to two. The turn still moves to the user after the discard, but the
  // round ends there and the user stays idle.
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p2(), PlayerState::Discarding));
  p2()->Discard(p2()->Cards.front(), nullptr);
  Step(0.4);
  EXPECT_EQ(gm()->CurrentState(), GameState::OutOfCard);
  EXPECT_EQ(gm()->CurrentTurn(), PlayTurn::Player1);
  EXPECT_EQ(p1()->State(), PlayerState::Idle);
  EXPECT_TRUE(AllCardsOnce());
}

TEST_F(RoundTest, DrawWhilePausedDoesNothingAndPlaysNoSound) {
  p2()->AI = false;
  DealRound(PlayTurn::Player1);
  gm()->SetIsPauseGame(true);
  size_t sounds = Platform::Current().played.size();
  gm()->DrawCardToPlayer(StockType::FaceUp);
  EXPECT_EQ(p1()->Cards.size(), 10u);
  EXPECT_EQ(Platform::Current().played.size(), sounds);
  gm()->SetIsPauseGame(false);
  // The same call now works, so it was the pause that blocked the first one.
  gm()->DrawCardToPlayer(StockType::FaceUp);
  EXPECT_EQ(p1()->Cards.size(), 11u);
  EXPECT_EQ(p1()->Cards.back()->CardStatus(), CardStatus::FaceUp);
}

TEST_F(RoundTest, ComputersDrawnCardIsFaceDown) {
  p2()->AI = false;
  DealRound(PlayTurn::Player2);
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_EQ(p2()->Cards.size(), 11u);
  // Holds even for a card taken from the face-up pile, which the user had already seen.
  EXPECT_EQ(p2()->Cards.back()->CardStatus(), CardStatus::FaceDown);
}

TEST_F(RoundTest, CurrentPlayerIsTheComputerWhileTurnIsPrepare) {
  gm()->SetCurrentTurn(PlayTurn::Prepare);
  EXPECT_EQ(gm()->CurrentPlayerCanPlay(), p2());
  EXPECT_EQ(gm()->RoundId(), 0);
}

TEST_F(RoundTest, SavesAtTheNamedMoments) {
  p2()->AI = false;
  gm()->ResetAndStartGame(PlayTurn::Prepare);
  // Read before any time is stepped, so starting the round must itself have saved, with the stock
  // in its exact order.
  auto saved = DataManager::Instance()->LoadGameData();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->CurrentGameState, GameState::Prepare);
  EXPECT_EQ(saved->FaceDownStock, Ids(gm()->faceDownCards));
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::Playing; }, 5));
  saved = DataManager::Instance()->LoadGameData();
  EXPECT_EQ(saved->CurrentGameState, GameState::Playing);
  EXPECT_EQ(saved->TurnNumber, 1);
  EXPECT_EQ(saved->CurrentPlayerCanPlay.State, PlayerState::Drawing);
}
