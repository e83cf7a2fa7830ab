#pragma once
#include <array>
#include <string>

#include "cards/Enums.h"

// One card-face design: a sprite handle per suit and rank (A first, K last).
struct CardSkin {
  std::array<std::string, 13> HeartSprite;
  std::array<std::string, 13> DiamondSprite;
  std::array<std::string, 13> ClubSprite;
  std::array<std::string, 13> SpadeSprite;

  // The skin whose pictures are "face/{index}/{Suit}/{Rank}".
  static CardSkin Numbered(int index);
};

const char* SuitName(CardSuit suit);
const char* RankName(CardRank rank);
