#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Card.h"
#include "Group.h"

// What laying off does to the two arrangements.
struct LayOffResult {
  std::vector<Group> knocker;    // the knocker's arrangement, laid-off cards inside their melds
  std::vector<Group> defender;   // the defender's arrangement without them
  std::vector<int32_t> laidOff;  // IDs of the laid-off cards, in the order they were taken
};

// Which of the defender's deadwood entries (GroupID -1) join the knocker's melds.
// The melds are visited in the knocker's display order, and for each the defender's
// entries from last to first. A set takes the cards of its rank, at its end. A run
// takes a card of its suit just below its lowest card (to its front) or just above
// its highest (to its end); its bounds stay the knocker's own, so a card two places
// out never joins. A taken entry gets its meld's kind and number. Suits and ranks
// are read from the deck by ID.
LayOffResult LayOffCards(std::span<const Group> knocker, std::vector<Group> defender, const std::vector<Card>& deck);
