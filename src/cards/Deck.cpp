#include "cards/Deck.h"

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

const Card* FindCardById(const std::vector<Card>& allCardData, int id) {
  for (const Card& card : allCardData) {
    if (card.ID == id) return &card;
  }
  return nullptr;
}
