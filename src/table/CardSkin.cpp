/*
 * Names suits and ranks, and joins those names into the picture paths of a numbered card design.
 */
#include "table/CardSkin.h"

#include <string>

const char* SuitName(CardSuit suit) {
  switch (suit) {
    case CardSuit::Heart:
      return "Heart";
    case CardSuit::Diamond:
      return "Diamond";
    case CardSuit::Club:
      return "Club";
    case CardSuit::Spade:
      return "Spade";
  }
  return "";
}

const char* RankName(CardRank rank) {
  static const char* const names[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  int r = static_cast<int>(rank);
  // A rank outside 0 to 12 gives an empty name; rank 10 gives "J".
  return r >= 0 && r < 13 ? names[r] : "";
}

CardSkin CardSkin::Numbered(int index) {
  CardSkin skin;
  // The loop picks a list by suit number, so this order must match the values of CardSuit, or one
  // suit gets another's pictures.
  std::array<std::string, 13>* lists[4] = {&skin.HeartSprite, &skin.DiamondSprite, &skin.ClubSprite, &skin.SpadeSprite};
  for (int s = 0; s < 4; ++s)
    for (int r = 0; r < 13; ++r)
      (*lists[s])[static_cast<size_t>(r)] = "face/" + std::to_string(index) + "/" + SuitName(static_cast<CardSuit>(s)) +
                                            "/" + RankName(static_cast<CardRank>(r));
  return skin;
}
