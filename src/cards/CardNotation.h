#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Card.h"

// Letter notation for cards: a rank A, 2-10, J, Q or K followed by a suit H, D, C or
// S ("7H", "10S", "QD"). Letters may be lower case, and the suit may also be one of
// the symbols ♥ ♦ ♣ ♠ (UTF-8, optionally followed by the emoji presentation selector).

// The card ID of one card written in notation, or nothing when it is not a card.
std::optional<int32_t> ParseCardId(std::string_view text);

// Upper-case notation with "10" for ten; "?" stands for a suit or rank out of range.
std::string FormatCard(CardSuit suit, CardRank rank);
std::string FormatCard(const Card& card);
std::string FormatCardId(int32_t id);
// For people: the rank then the suit symbol ("7♠", "10♥").
std::string FormatCardSymbol(int32_t id);

// Cards separated by white space or commas. On failure returns false and sets
// `error` to a message naming the offending card; `ids` then holds what was read.
bool ParseHand(std::string_view text, std::vector<int32_t>& ids, std::string& error);

// The debugging command that arranges a hand: one line "CARD KIND GROUPID" per card
// in display order (KIND run, set or deadwood), then "deadwood N". Returns 0, or 2
// after writing a message to `err` when the hand cannot be read.
int RunArrangeCommand(const std::string& text, std::ostream& out, std::ostream& err);
