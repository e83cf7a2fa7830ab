#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "opponent/Hint.h"

namespace {

// The seat Player1 holding `hand`, with `pile` on the discard pile (last = upcard).
Observation Seen(const std::string& hand, const std::string& pile, int stock, PlayerState step, bool canPass) {
  Observation o;
  o.seat = PlayTurn::Player1;
  o.step = step;
  for (int id : CardIds(hand)) o.hand.push_back(id);
  std::sort(o.hand.begin(), o.hand.end());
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
  const Case cases[] = {
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "7S", 31, PlayerState::Drawing, false, "Take the 7♠: it completes 5♠6♠7♠",
       "7S"},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "KH", 31, PlayerState::Drawing, false,
       "Draw from the stock: the K♥ fits nothing in your hand", ""},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "KH", 31, PlayerState::Drawing, true, "Pass: the K♥ fits nothing in your hand",
       ""},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "", 31, PlayerState::Drawing, false,
       "Draw from the stock: the discard pile is empty", ""},
      {"AH 2H 3H 4H 5C 5D 5S 9S 10S JS QS", "2C", 30, PlayerState::Discarding, false,
       "Big gin: all eleven cards are in melds", ""},
      {"AH 2H 3H 4H 5C 5D 5S 9S 10S JS KD", "2C", 30, PlayerState::Discarding, false,
       "Gin: discard K♦ and every card is in a meld", "KD"},
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", "2C", 30, PlayerState::Discarding, false,
       "Knock now, discarding K♦: 9 deadwood", "KD"},
      {"AH 2H 3H 5C 5D 5S 10C JC QC 9S KD", "2C", 10, PlayerState::Discarding, false,
       "Discard K♦: your highest card that fits nothing", "KD"},
      {"AH 2H 3H 7C 8C 9C 6D 6S 2D KC 4S", "2C", 30, PlayerState::Discarding, false,
       "Discard K♣: your highest card that fits nothing", "KC"},
      {"5S 6S 2C 3C 9D JD QH KC 4D 8H", "7S", 31, PlayerState::Idle, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hand) + " / " + c.pile);
    const Hint hint = HintFor(Seen(c.hand, c.pile, c.stock, c.step, c.canPass));
    EXPECT_EQ(hint.sentence, c.sentence);
    EXPECT_EQ(hint.cardId, *c.card ? CardIds(c.card).at(0) : 0);
  }
}
