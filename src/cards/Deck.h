#pragma once

#include <vector>

#include "Card.h"

// Empties the list and fills it with the 52 cards in ID order (rank A..K, and
// within a rank Heart, Diamond, Club, Spade).
void BuildDeck(std::vector<Card>& allCardData);
// The 52 cards in ID order, built once: for rules that need a card by ID outside a table.
const std::vector<Card>& StandardDeck();

// The first card of the list with this ID, or nullptr.
const Card* FindCardById(const std::vector<Card>& allCardData, int id);
