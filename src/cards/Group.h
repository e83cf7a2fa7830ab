#pragma once

#include <cstdint>

#include "Enums.h"

// A card's place in an arranged hand. The member CardGroup hides the enumeration
// inside this struct, hence the qualified type name.
struct Group {
  // Meld number within the hand: runs from 0, sets continuing the count; -1 for deadwood.
  int32_t GroupID = -1;
  ::CardGroup CardGroup = ::CardGroup::DeadWood;
  int32_t ID = 0;

  friend bool operator==(const Group&, const Group&) = default;
};
