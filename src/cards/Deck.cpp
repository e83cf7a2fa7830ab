#include "Deck.h"

#include <cstddef>

void BuildDeck(std::vector<Card>& allCardData) {
  allCardData.clear();
  allCardData.reserve(kCardCount);
  for (int32_t r = 0; r < 13; ++r) {
    for (int32_t s = 0; s < 4; ++s) {
      const auto suit = static_cast<CardSuit>(s);
      const auto rank = static_cast<CardRank>(r);
      allCardData.emplace_back(CardIdOf(suit, rank), suit, rank);
    }
  }
}

const std::vector<Card>& StandardDeck() {
  static const std::vector<Card> deck = [] {
    std::vector<Card> d;
    BuildDeck(d);
    return d;
  }();
  return deck;
}

const Card* FindCardById(const std::vector<Card>& allCardData, int id) {
  // The deck is in ID order, so the card is normally at id - 1; the search in
  // list order gives the same answer for any other list.
  if (id >= 1 && static_cast<std::size_t>(id) <= allCardData.size() &&
      allCardData[static_cast<std::size_t>(id) - 1].ID == id)
    return &allCardData[static_cast<std::size_t>(id) - 1];
  for (const Card& card : allCardData) {
    if (card.ID == id) return &card;
  }
  return nullptr;
}
