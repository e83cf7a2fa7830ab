/*
 * Pins down the card numbering that deck building, lookup and notation share: a card's ID is rank
 * * 4 + suit + 1, so IDs run from 1 to 52 with the four aces first. Most tests build a fresh deck
 * with BuildDeck and compare what lookup or formatting returns against that numbering, while the
 * parser is checked against literal IDs. Changing the order of either enum therefore breaks
 * several tests at once, not just the deck's own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cards/Card.h"
#include "cards/CardNotation.h"
#include "cards/Deck.h"

namespace {

TEST(Deck, HoldsEveryCardOnceInIdOrder) {
  std::vector<Card> deck{Card(7, CardSuit::Club, CardRank::K)};  // leftovers must go
  BuildDeck(deck);
  ASSERT_EQ(deck.size(), 52u);
  // Pairs collapse when equal, so a size of 52 at the end proves that no suit and rank combination
  // repeats.
  std::set<std::pair<CardSuit, CardRank>> seen;
  for (size_t i = 0; i < deck.size(); ++i) {
    const Card& card = deck[i];
    EXPECT_EQ(card.ID, static_cast<int32_t>(i) + 1);
    // For example the ten of spades has rank 9 and suit 3, giving 9 * 4 + 3 + 1 = 40.
    EXPECT_EQ(card.ID, static_cast<int32_t>(card.Rank()) * 4 + static_cast<int32_t>(card.Suit) + 1);
    seen.insert({card.Suit, card.Rank()});
  }
  EXPECT_EQ(seen.size(), 52u);
}

TEST(Deck, FindCardById) {
  std::vector<Card> deck;
  BuildDeck(deck);
  struct Case {
    int id;
    CardSuit suit;
    CardRank rank;
    int value;
  };
  const Case cases[] = {
      {1, CardSuit::Heart, CardRank::A, 1},   {2, CardSuit::Diamond, CardRank::A, 1},
      {5, CardSuit::Heart, CardRank::Two, 2}, {40, CardSuit::Spade, CardRank::Ten, 10},
      {41, CardSuit::Heart, CardRank::J, 10}, {52, CardSuit::Spade, CardRank::K, 10},
  };
  for (const Case& c : cases) {
    const Card* card = FindCardById(deck, c.id);
    ASSERT_NE(card, nullptr) << c.id;
    EXPECT_EQ(card->ID, c.id);
    EXPECT_EQ(card->Suit, c.suit) << c.id;
    EXPECT_EQ(card->Rank(), c.rank) << c.id;
    EXPECT_EQ(card->CardValue(), c.value) << c.id;
    // Compares addresses, not contents: a lookup returning a copy would fail here.
    EXPECT_EQ(card, &deck[static_cast<size_t>(c.id) - 1]) << "must point into the deck";
  }
  for (const int id : {0, 53, -1}) EXPECT_EQ(FindCardById(deck, id), nullptr) << id;
  EXPECT_EQ(FindCardById({}, 1), nullptr);
}

TEST(Card, RankSetsValue) {
  const std::pair<CardRank, int> table[] = {
      {CardRank::A, 1},   {CardRank::Two, 2},   {CardRank::Three, 3}, {CardRank::Four, 4}, {CardRank::Five, 5},
      {CardRank::Six, 6}, {CardRank::Seven, 7}, {CardRank::Eight, 8}, {CardRank::Nine, 9}, {CardRank::Ten, 10},
      {CardRank::J, 10},  {CardRank::Q, 10},    {CardRank::K, 10},
  };
  for (const auto& [rank, value] : table) {
    EXPECT_EQ(Card(1, CardSuit::Heart, rank).CardValue(), value) << ToString(rank);
    // Starts at a value of 5, so in every row but Five's own a SetRank that left the value alone
    // would be caught.
    Card card(1, CardSuit::Heart, CardRank::Five);
    card.SetRank(rank);
    EXPECT_EQ(card.Rank(), rank);
    EXPECT_EQ(card.CardValue(), value) << ToString(rank);
  }
}

// An unknown rank is stored as given, but the value depends on the path: SetRank leaves the old 2,
// while the constructor has no earlier value and ends at 0.
TEST(Card, RankOutsideRangeKeepsValue) {
  for (const int bad : {-1, 13, 100}) {
    Card card(5, CardSuit::Heart, CardRank::Two);
    card.SetRank(static_cast<CardRank>(bad));
    EXPECT_EQ(static_cast<int>(card.Rank()), bad);
    EXPECT_EQ(card.CardValue(), 2) << bad;
    EXPECT_EQ(Card(5, CardSuit::Heart, static_cast<CardRank>(bad)).CardValue(), 0) << bad;
  }
}

TEST(CardNotation, Parse) {
  struct Case {
    const char* text;
    std::optional<int32_t> id;
  };
  // Letters are read in either case and ten only as "10", never "T". The last row splits its
  // literal because a 7 straight after \xA5 would be read as part of the hex escape.
  const Case cases[] = {
      {"AH", 1},
      {"ah", 1},
      {"2D", 6},
      {"7H", 25},
      {"9c", 35},
      {"10S", 40},
      {"10h", 37},
      {"JH", 41},
      {"QD", 46},
      {"KS", 52},
      {"K\xE2\x99\xA3", 51},              // K♣
      {"A\xE2\x99\xA0", 4},               // A♠
      {"10\xE2\x99\xA5", 37},             // 10♥
      {"q\xE2\x99\xA6", 46},              // q♦
      {"7\xE2\x99\xA5\xEF\xB8\x8F", 25},  // 7♥ with emoji selector
      {"", std::nullopt},
      {"H", std::nullopt},
      {"7", std::nullopt},
      {"10", std::nullopt},
      {"1H", std::nullopt},
      {"11H", std::nullopt},
      {"0H", std::nullopt},
      {"7X", std::nullopt},
      {"7HH", std::nullopt},
      {"H7", std::nullopt},
      {"T", std::nullopt},
      {"7\xE2\x99", std::nullopt},       // cut-off symbol
      {"7\xE2\x99\xA5x", std::nullopt},  // junk after the symbol
      {"\xE2\x99\xA5"
       "7",
       std::nullopt},  // suit first
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCardId(c.text), c.id) << '"' << c.text << '"';
}

TEST(CardNotation, FormatRoundTripsEveryCard) {
  std::vector<Card> deck;
  BuildDeck(deck);
  for (const Card& card : deck) {
    const std::string text = FormatCard(card);
    EXPECT_EQ(text, FormatCardId(card.ID));
    EXPECT_EQ(ParseCardId(text), card.ID) << text;
  }
  EXPECT_EQ(FormatCardId(40), "10S");
  EXPECT_EQ(FormatCardId(41), "JH");
  EXPECT_EQ(FormatCardId(0), "?");
  EXPECT_EQ(FormatCardId(53), "?");
  // Rank 13 is one past K, so only the rank becomes "?" and the suit is still written.
  EXPECT_EQ(FormatCard(CardSuit::Club, static_cast<CardRank>(13)), "?C");
}

}  // namespace
