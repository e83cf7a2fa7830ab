/*
 * Copies what one seat may see of the table into a plain value: card IDs in place of card
 * pointers, and only sizes for the face-down pile and the other hand.
 */
#include "opponent/ExpertObservation.h"

#include <algorithm>

#include "cards/Player.h"
#include "round/GameManger.h"

namespace {
// The deadwood a knock may leave; the seat's knock test uses the same figure.
constexpr int kKnockLimit = 10;
}  // namespace

Observation ObserveTable(const GameManger& gm, const Player& seat) {
  Observation o;
  o.seat = seat.PlayerName;
  o.step = seat.State();
  for (const Card* card : seat.HandCards()) o.hand.push_back(card->ID);
  // Sorted so that two observations of the same cards compare equal, however the seat holds them.
  std::sort(o.hand.begin(), o.hand.end());
  for (const Card* card : gm.faceUpCards) o.discardPile.push_back(card->ID);
  o.moves = gm.publicMoves;
  o.stockCount = static_cast<int>(gm.faceDownCards.size());
  if (const Player* other = gm.GetOpponentPlayer(&seat)) o.otherCardCount = static_cast<int>(other->Cards.size());
  o.canPass = gm.CanPass();
  o.stockFloor = gm.ThresholdCardToDraw;
  o.knockLimit = kKnockLimit;
  o.ginBonus = gm.GinBonus;
  o.undercutBonus = gm.UndercutBonus;
  o.bigGinBonus = gm.BigGinBonus;
  return o;
}
