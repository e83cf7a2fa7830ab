/*
 * Checks the advice offered to the user, first as a plain function and then at the table. The
 * first tests fill an Observation by hand, pass it to HintFor and compare the whole sentence and
 * the id of the card to mark, so they need no scene. The fixture tests deal a round, replace both
 * hands and the upcard, and ask through the button or the H key. They then check that the sentence
 * and the coloured card appear, that asking makes no move, and that the hint goes once the player
 * acts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/Input.h"
#include "opponent/Hint.h"
#include "screens/GameplayHUD.h"
#include "storage/DataManager.h"
#include "table/CardController.h"
#include "table/StockController.h"

namespace {

// The seat Player1 holding `hand`, with `pile` on the discard pile (last = upcard).
Observation Seen(const std::string& hand, const std::string& pile, int stock, PlayerState step, bool canPass) {
  Observation o;
  o.seat = PlayTurn::Player1;
  o.step = step;
  for (int id : CardIds(hand)) o.hand.push_back(id);
  std::sort(o.hand.begin(), o.hand.end());
  // An empty pile stays an empty vector, and CardIds is not called on an empty string.
  if (!pile.empty())
    for (int id : CardIds(pile)) o.discardPile.push_back(id);
  o.stockCount = stock;
  o.otherCardCount = 10;
  o.canPass = canPass;
  return o;
}

}  // namespace

TEST(Hint, SaysWhatExpertWouldDoAndWhy) {
  struct Case {
    const char* hand;
    const char* pile;
    int stock;
    PlayerState step;
    bool canPass;
    std::string sentence;
    const char* card;  // the marked card, "" for none
  };
  // The deadwood figures count an ace as 1 and a court card as 10. Taking 2♦ into the 64-point
  // hand and dropping a ten-point card gives 64 + 2 - 10 = 56. Discarding 9♣ from 75 unmelded
  // points leaves 66. In the 10♣ row the threes and 9♠10♠J♠ are melds, which leaves 4 + 6 + 8 + 10
  // = 28.
  const Case cases[] = {
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "7S", 31, PlayerState::Drawing, false, "Take the 7♠: it completes 5♠6♠7♠",
       "7S"},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "KH", 31, PlayerState::Drawing, false,
       "Draw from the stock: the K♥ fits nothing in your hand", ""},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "KH", 31, PlayerState::Drawing, true, "Pass: the K♥ fits nothing in your hand",
       ""},
      // An upcard that melds with nothing may still replace a higher card.
      {"AS 2S 5H 5D 6D 8C 8S 9D QS KC", "2D", 31, PlayerState::Drawing, false,
       "Take the 2♦: it brings your deadwood from 64 to 56", "2D"},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "", 31, PlayerState::Drawing, false,
       "Draw from the stock: the discard pile is empty", ""},
      {"AH 2H 3H 4H 5C 5D 5S 9S 10S JS QS", "2C", 30, PlayerState::Discarding, false,
       "Big gin: all eleven cards are in melds", ""},
      {"AH 2H 3H 4H 5C 5D 5S 9S 10S JS KD", "2C", 30, PlayerState::Discarding, false,
       "Gin: discard K♦ and every card is in a meld", "KD"},
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", "2C", 30, PlayerState::Discarding, false,
       "Knock now, discarding K♦: 9 deadwood", "KD"},
      // A knock is allowed but not worth it this late.
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", "2C", 10, PlayerState::Discarding, false,
       "Discard K♦ and play on: knocking with 9 deadwood this late risks an undercut", "KD"},
      {"AH 2H 3H 7C 8C 9C 6D 6S 2D KC 4S", "2C", 30, PlayerState::Discarding, false,
       "Discard K♣: your highest card that fits nothing", "KC"},
      // Not the highest card outside the melds: the kings, a pair, stay.
      {"AD AC 4H 5C 7D 8H 9C 10D QD KH KS", "8S", 31, PlayerState::Discarding, false,
       "Discard 9♣: it fits nothing and leaves 66 deadwood", "9C"},
      // A card out of a meld: without it the 10♠ joins 9♠10♠J♠ instead.
      {"3H 3D 3C 4D 6C 8D 9S 10D 10C 10S JS", "QS", 20, PlayerState::Discarding, false,
       "Discard 10♣: that leaves 28 deadwood", "10C"},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "7S", 31, PlayerState::Idle, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " / " + c.pile);
    const Hint hint = HintFor(Seen(c.hand, c.pile, c.stock, c.step, c.canPass));
    EXPECT_EQ(hint.sentence, c.sentence);
    // Id 0 is the expected answer when no card is to be marked, so a row with an empty card name
    // also checks that nothing gets marked.
    EXPECT_EQ(hint.cardId, *c.card ? CardIds(c.card).at(0) : 0);
  }
}

// The same knock is judged with three histories, so only the tail of the sentence may change. What
// counts is a pair of moves: a discard by this seat, then the other seat taking that same card
// from the pile.
TEST(Hint, AKnockNamesHowManyOfTheSeatsDiscardsTheOtherSeatTook) {
  const auto id = [](const char* card) { return CardIds(card).at(0); };
  using K = PublicMove::Kind;
  const PlayTurn me = PlayTurn::Player1, other = PlayTurn::Player2;
  // Taken from this seat: 4C and 8D. Not counted: the first upcard (nobody discarded
  // it), the other seat's own discard taken back by this seat, a discard it let lie.
  const std::vector<PublicMove> twoTaken = {
      {me, K::Pass, 0, id("JH")},       {other, K::Upcard, id("JH"), id("JH")},
      {other, K::Discard, id("6H"), 0}, {me, K::Upcard, id("6H"), id("6H")},
      {me, K::Discard, id("4C"), 0},    {other, K::Upcard, id("4C"), id("4C")},
      {other, K::Discard, id("9H"), 0}, {me, K::Stock, 0, id("9H")},
      {me, K::Discard, id("8D"), 0},    {other, K::Upcard, id("8D"), id("8D")},
      {other, K::Discard, id("7D"), 0}, {me, K::Stock, 0, id("7D")},
      {me, K::Discard, id("QH"), 0},    {other, K::Stock, 0, id("QH")},
      {other, K::Discard, id("2C"), 0}, {me, K::Stock, 0, id("2C")},
  };
  // The first seven moves end with the other seat's 9H, after 4C was taken and before 8D is
  // discarded, so exactly one card counts.
  const std::vector<PublicMove> oneTaken(twoTaken.begin(), twoTaken.begin() + 7);
  const struct {
    std::vector<PublicMove> moves;
    std::string sentence;
  } cases[] = {
      {{}, "Knock now, discarding K♦: 9 deadwood"},
      {oneTaken, "Knock now, discarding K♦: 9 deadwood, the computer has taken one of your discards"},
      {twoTaken, "Knock now, discarding K♦: 9 deadwood, the computer has taken two of your discards"},
  };
  for (const auto& c : cases) {
    // Built afresh for each history, so no moves carry over from the case before.
    Observation o = Seen("AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", "2C", 30, PlayerState::Discarding, false);
    o.moves = c.moves;
    const Hint hint = HintFor(o);
    EXPECT_EQ(hint.sentence, c.sentence);
    EXPECT_EQ(hint.cardId, id("KD"));
  }
}

// ---------- at the table ----------

class HintTableTest : public GameFixture {
 protected:
  bool HintShown() const { return hud()->BtnHint->gameObject->activeSelf(); }
  // Reads the count through DataManager; when there are no statistics yet, a default record
  // supplies it.
  int HintsUsed() const { return DataManager::Instance()->LoadStatisticsData().value_or(StatisticsData{}).HintsUsed; }
  // Gives the controller in Player1's hand for a card name, or nullptr once that card has left the
  // hand.
  CardController* InHand(const char* card) const {
    for (CardController* c : p1()->Cards)
      if (c->Card()->ID == CardIds(card).at(0)) return c;
    return nullptr;
  }
};

TEST_F(HintTableTest, AtTheDrawStepNamesTheUpcardAndMarksItWithoutTakingIt) {
  DealRound(PlayTurn::Player1);
  SetHand(p2(), "AC AD 2S 3S 4S 10C 10D 10H JH JC");
  SetHand(p1(), "5S 6S 2C 3C 9D JD QH KC 4D 8H");
  SetDiscardTop("7S");
  StepFrames(2);
  ASSERT_EQ(p1()->State(), PlayerState::Drawing);
  ASSERT_TRUE(HintShown());
  // Kept to show afterwards that asking for a hint moved no card.
  const std::vector<int> hand = HandIds(p1());

  TapButton(hud()->BtnHint);
  StepFrames(2);
  EXPECT_EQ(hud()->TxtHint->text, "Take the 7♠: it completes 5♠6♠7♠");
  EXPECT_EQ(gm()->DiscardRoot->CardSpriteRenderer->color, GameplayHUD::HintMarkColor);
  EXPECT_EQ(p1()->State(), PlayerState::Drawing);  // no move made
  EXPECT_EQ(HandIds(p1()), hand);
  EXPECT_EQ(HintsUsed(), 1);

  // The user's draw takes the hint and the mark away.
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  StepFrames(2);
  EXPECT_EQ(hud()->TxtHint->text, "");
  EXPECT_EQ(gm()->DiscardRoot->CardSpriteRenderer->color, Color::White());
}

TEST_F(HintTableTest, TheHKeyAtTheDiscardStepMarksTheCardInHand) {
  DealRound(PlayTurn::Player1);
  // Neither hand may hold 4♠, since it becomes the upcard below.
  SetHand(p2(), "AC AD 2S 3S 5S 10C 10D 10H JH JC");
  // With 4♠ taken, the heart and club runs leave 6 + 6 + 2 + 10 + 4 = 28. Dropping K♣ still leaves
  // 18, too much to knock, so the plain discard sentence is due.
  SetHand(p1(), "AH 2H 3H 7C 8C 9C 6D 6S 2D KC");
  SetDiscardTop("4S");
  gm()->DrawCardToPlayer(StockType::FaceUp);
  ASSERT_TRUE(WaitForState(p1(), PlayerState::Discarding));
  Step(0.5);
  ASSERT_TRUE(HintShown());

  PressKey(KeyCode::H);
  StepFrames(2);
  EXPECT_EQ(hud()->TxtHint->text, "Discard K♣: your highest card that fits nothing");
  ASSERT_NE(InHand("KC"), nullptr);
  EXPECT_EQ(InHand("KC")->FaceUpRenderer->color, GameplayHUD::HintMarkColor);
  EXPECT_EQ(InHand("6D")->FaceUpRenderer->color, Color::White());
  EXPECT_EQ(p1()->Cards.size(), 11u);
  EXPECT_EQ(HintsUsed(), 1);

  // The discard ends the step: the hint goes, the card loses its mark, and the
  // button stays hidden through the computer's turn, the H key with it.
  CardController* marked = InHand("KC");
  Tap(marked->gameObject);
  StepUntil([&] { return p1()->State() == PlayerState::Idle; });
  StepFrames(2);
  EXPECT_EQ(hud()->TxtHint->text, "");
  EXPECT_EQ(marked->FaceUpRenderer->color, Color::White());
  EXPECT_FALSE(HintShown());
  // This key press has to be ignored as well, with neither a sentence nor another count in the
  // statistics.
  PressKey(KeyCode::H);
  StepFrames(2);
  EXPECT_EQ(hud()->TxtHint->text, "");
  EXPECT_EQ(HintsUsed(), 1);
}
