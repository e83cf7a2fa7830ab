#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "cards/CardNotation.h"
#include "opponent/Expert.h"
#include "table/CardController.h"

namespace {

std::vector<int32_t> Sorted(std::vector<int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// An observation of the seat Player2 with the given cards and nothing else known.
Observation Seen(const std::string& hand, const std::string& pile, int stock, PlayerState step) {
  Observation o;
  o.seat = PlayTurn::Player2;
  o.step = step;
  for (int id : CardIds(hand)) o.hand.push_back(id);
  o.hand = Sorted(o.hand);
  if (!pile.empty())
    for (int id : CardIds(pile)) o.discardPile.push_back(id);
  o.stockCount = stock;
  o.otherCardCount = 10;
  return o;
}

int Id(const char* card) { return CardIds(card).at(0); }

}  // namespace

// ---------- decisions from hand-made observations ----------

TEST(ExpertDecision, DeclaresWhatTheElevenCardsAllow) {
  struct Case {
    const char* hand;
    int stock;
    ExpertDiscardDecision::Kind kind;
    const char* card;  // "" for big gin
    int left;
  } cases[] = {
      // Every card in a meld: big gin, nothing discarded.
      {"AH 2H 3H 4H 5C 5D 5S 9S 10S JS QS", 30, ExpertDiscardDecision::BigGin, "", 0},
      // One loose card: gin through the knock's discard of it.
      {"AH 2H 3H 4H 5C 5D 5S 9S 10S JS KD", 30, ExpertDiscardDecision::Knock, "KD", 0},
      // Nine left after the king goes: knocked while the stock is long ...
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", 30, ExpertDiscardDecision::Knock, "KD", 9},
      // ... but held later, when a low hand wins more by an undercut or gin; the king goes all the same.
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", 24, ExpertDiscardDecision::Discard, "KD", 9},
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", 10, ExpertDiscardDecision::Discard, "KD", 9},
      // One left after the king: a knock in the middle of the round, held for gin late.
      {"AH 2H 3H 7C 8C 9C QD QS QC KD AS", 24, ExpertDiscardDecision::Knock, "KD", 1},
      {"AH 2H 3H 7C 8C 9C QD QS QC KD AS", 10, ExpertDiscardDecision::Discard, "KD", 1},
      // Far from a knock: the king that fits nothing goes, not a card of a run or a pair.
      {"AH 2H 3H 7C 8C 9C 6D 6S 2D KC 4S", 30, ExpertDiscardDecision::Discard, "KC", 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand + std::string(" stock ") + std::to_string(c.stock));
    const ExpertDiscardDecision d = ExpertDecideDiscard(Seen(c.hand, "2C", c.stock, PlayerState::Discarding));
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.cardId, *c.card ? Id(c.card) : 0);
    EXPECT_EQ(d.deadwoodLeft, c.left);
  }
}

TEST(ExpertDecision, TakesAnUpcardThatMeldsAndLeavesOneThatFitsNothing) {
  struct Case {
    const char* hand;
    const char* upcard;
    bool canPass;
    ExpertDrawDecision::Kind kind;
  } cases[] = {
      {"7H 7D 2C 3C 9S JD QH KC 4D 5S", "7S", false, ExpertDrawDecision::Upcard},  // completes 7♥7♦7♠
      {"7H 7D 2C 3C 9S JD QH KC 4D 5S", "4C", true, ExpertDrawDecision::Upcard},   // completes 2♣3♣4♣
      {"7H 7D 2C 3C 9S JD QH KC 4D 5S", "KS", false, ExpertDrawDecision::Stock},   // a king beside a king only
      {"7H 7D 2C 3C 9S JD QH KC 4D 5S", "KS", true, ExpertDrawDecision::Pass},     // the first upcard is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand + std::string(" + ") + c.upcard);
    Observation o = Seen(c.hand, std::string("8D ") + c.upcard, 31, PlayerState::Drawing);
    o.canPass = c.canPass;
    const ExpertDrawDecision d = ExpertDecideDraw(o);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.upcard, Id(c.upcard));
    if (d.kind == ExpertDrawDecision::Upcard) {
      EXPECT_NE(d.plannedDiscard, Id(c.upcard));
      EXPECT_LT(d.deadwoodWithUpcard, d.deadwoodNow);
    }
  }
  // An empty pile leaves only the stock.
  EXPECT_EQ(ExpertDecideDraw(Seen("7H 7D 2C 3C 9S JD QH KC 4D 5S", "", 31, PlayerState::Drawing)).kind,
            ExpertDrawDecision::Stock);
}

TEST(ExpertDecision, NeverThrowsBackTheUpcardItJustTookAndAvoidsFeedingTheOtherSeat) {
  // The king of clubs was just taken: though it fits nothing, it stays.
  Observation taken = Seen("AH 2H 3H 7C 8C 9C 6D 6S 2D KC 4S", "2C", 30, PlayerState::Discarding);
  taken.moves = {{PlayTurn::Player2, PublicMove::Kind::Upcard, Id("KC"), Id("KC")}};
  const ExpertDiscardDecision kept = ExpertDecideDiscard(taken);
  EXPECT_EQ(kept.kind, ExpertDiscardDecision::Discard);
  EXPECT_NE(kept.cardId, Id("KC"));

  // Two loose cards of one value: the one next to the cards the other seat took
  // stays, the other goes.
  const char* hand = "AH 2H 3H 7C 8C 9C 5D 5S 2D JD JS";
  Observation plain = Seen(hand, "2C", 30, PlayerState::Discarding);
  Observation watched = plain;
  watched.moves = {{PlayTurn::Player1, PublicMove::Kind::Upcard, Id("QD"), Id("QD")},
                   {PlayTurn::Player1, PublicMove::Kind::Discard, Id("4H"), 0},
                   {PlayTurn::Player1, PublicMove::Kind::Upcard, Id("KD"), Id("KD")},
                   {PlayTurn::Player1, PublicMove::Kind::Discard, Id("6H"), 0}};
  EXPECT_EQ(ExpertDecideDiscard(watched).cardId, Id("JS"));
  Observation watchedSpades = plain;
  watchedSpades.moves = {{PlayTurn::Player1, PublicMove::Kind::Upcard, Id("QS"), Id("QS")},
                         {PlayTurn::Player1, PublicMove::Kind::Discard, Id("4H"), 0},
                         {PlayTurn::Player1, PublicMove::Kind::Upcard, Id("KS"), Id("KS")},
                         {PlayTurn::Player1, PublicMove::Kind::Discard, Id("6H"), 0}};
  EXPECT_EQ(ExpertDecideDiscard(watchedSpades).cardId, Id("JD"));
}

// ---------- fairness through the real table ----------

class ExpertTableTest : public GameFixture {
 protected:
  // A few public moves: the user refuses the first upcard, the computer takes it,
  // the user takes the computer's discard, then both draw from the stock.
  void PlayOpening() {
    p2()->AI = false;
    DealRound(PlayTurn::Player1);
    p1()->SetState(PlayerState::Drawing);
    gm()->Pass();
    ASSERT_TRUE(WaitForState(p2(), PlayerState::Drawing));
    Move(p2(), StockType::FaceUp);
    Move(p1(), StockType::FaceUp);
    takenByUser = gm()->publicMoves.back().kind == PublicMove::Kind::Discard
                      ? gm()->publicMoves[gm()->publicMoves.size() - 2].cardId
                      : 0;
    Move(p2(), StockType::FaceDown);
    Move(p1(), StockType::FaceDown);
    ASSERT_TRUE(WaitForState(p2(), PlayerState::Drawing));
  }

  // One turn of `seat`: a draw, then the discard of its first card that is not the one drawn.
  void Move(Player* seat, StockType pile) {
    ASSERT_TRUE(WaitForState(seat, PlayerState::Drawing));
    const Card* drawn = gm()->GetLastCardFromStock(pile);
    gm()->DrawCardToPlayer(pile);
    ASSERT_TRUE(WaitForState(seat, PlayerState::Discarding));
    for (CardController* c : seat->Cards)
      if (c->Card() != drawn) {
        seat->Discard(c, nullptr);
        break;
      }
  }

  // The user's cards the computer has not seen go back among the stock's, and a
  // new user hand and stock order are dealt from them; the known card stays.
  void Redeal(std::mt19937& rng) {
    std::vector<int> hidden;
    std::vector<int> keep;
    for (int id : HandIds(p1())) (id == takenByUser ? keep : hidden).push_back(id);
    for (const Card* c : gm()->faceDownCards) hidden.push_back(c->ID);
    std::shuffle(hidden.begin(), hidden.end(), rng);
    std::string hand;
    const size_t need = p1()->Cards.size() - keep.size();
    for (size_t i = 0; i < need; ++i) keep.push_back(hidden[i]);
    for (int id : keep) hand += FormatCardId(id) + " ";
    SetHand(p1(), hand);
    std::shuffle(gm()->faceDownCards.begin(), gm()->faceDownCards.end(), rng);
  }

  int takenByUser = 0;
};

TEST_F(ExpertTableTest, ObservationHoldsTheSeatsOwnViewOfTheRound) {
  PlayOpening();
  const Observation o = ObserveTable(*gm(), *p2());
  EXPECT_EQ(o.seat, PlayTurn::Player2);
  EXPECT_EQ(o.step, PlayerState::Drawing);
  EXPECT_EQ(o.hand, Sorted(HandIds(p2())));
  EXPECT_EQ(o.discardPile, Ids(gm()->faceUpCards));
  EXPECT_EQ(o.stockCount, static_cast<int>(gm()->faceDownCards.size()));
  EXPECT_EQ(o.otherCardCount, 10);
  EXPECT_FALSE(o.canPass);
  // Pass, then per turn a draw and a discard; stock draws name no card.
  ASSERT_EQ(o.moves.size(), 9u);
  EXPECT_EQ(o.moves[0].kind, PublicMove::Kind::Pass);
  EXPECT_EQ(o.moves[0].seat, PlayTurn::Player1);
  EXPECT_EQ(o.moves[1].kind, PublicMove::Kind::Upcard);
  EXPECT_EQ(o.moves[1].cardId, o.moves[0].upcard);  // the upcard the user refused
  EXPECT_EQ(o.moves[3].cardId, o.moves[2].cardId);  // the user took the computer's discard
  EXPECT_EQ(o.moves[3].cardId, takenByUser);
  for (size_t i : {5u, 7u}) {
    EXPECT_EQ(o.moves[i].kind, PublicMove::Kind::Stock);
    EXPECT_EQ(o.moves[i].cardId, 0);
  }
  // A new round starts the list afresh.
  DealRound(PlayTurn::Player1);
  EXPECT_TRUE(ObserveTable(*gm(), *p2()).moves.empty());
}

TEST_F(ExpertTableTest, DecisionsDoNotDependOnTheCardsTheSeatCannotSee) {
  PlayOpening();
  std::mt19937 rng(18);
  const Observation drawView = ObserveTable(*gm(), *p2());
  const ExpertDrawDecision draw = ExpertDecideDraw(drawView);
  const std::vector<int> userHand = HandIds(p1());
  int changed = 0;
  for (int i = 0; i < 40; ++i) {
    Redeal(rng);
    changed += HandIds(p1()) != userHand;
    ASSERT_EQ(ObserveTable(*gm(), *p2()), drawView);
    const ExpertDrawDecision again = ExpertDecideDraw(ObserveTable(*gm(), *p2()));
    EXPECT_EQ(again.kind, draw.kind);
    EXPECT_EQ(again.plannedDiscard, draw.plannedDiscard);
  }
  EXPECT_GT(changed, 30);  // the re-deals really changed the hidden cards

  // The discard step, after a stock draw whose card the other seat cannot see.
  gm()->DrawCardToPlayer(StockType::FaceDown);
  ASSERT_TRUE(WaitForState(p2(), PlayerState::Discarding));
  const Observation discardView = ObserveTable(*gm(), *p2());
  ASSERT_EQ(discardView.hand.size(), 11u);
  const ExpertDiscardDecision discard = ExpertDecideDiscard(discardView);
  for (int i = 0; i < 40; ++i) {
    Redeal(rng);
    ASSERT_EQ(ObserveTable(*gm(), *p2()), discardView);
    const ExpertDiscardDecision again = ExpertDecideDiscard(ObserveTable(*gm(), *p2()));
    EXPECT_EQ(again.kind, discard.kind);
    EXPECT_EQ(again.cardId, discard.cardId);
  }
  EXPECT_TRUE(AllCardsOnce());
}

TEST_F(ExpertTableTest, TheComputerSeatAtExpertPlaysARoundToItsEnd) {
  gm()->UpdateMatchSetting(100, AiDifficult::Expert);
  p1()->AI = true;
  p1()->Diff = AiDifficult::Hard;
  DealRound(PlayTurn::Player1);
  ASSERT_TRUE(StepUntil([&] { return gm()->CurrentState() == GameState::EndRound; }, 600));
  ASSERT_FALSE(gm()->RoundWins.empty());
}
