/*
 * Turns typed card text into card IDs and back, and runs the arranging command. A token passes
 * through ParseRank, which strips the rank from the view, then ParseSuit, which must account for
 * the whole remainder; CardIdOf joins the two. ParseHand splits its input into tokens and stops at
 * the first bad or repeated one. RunArrangeCommand looks the IDs up in a fresh deck, hands the
 * cards to ArrangeHand and prints the groups.
 */
#include "CardNotation.h"

#include "Deck.h"
#include "Meld.h"

namespace {

// Indexed by CardRank value, as the suit tables are by CardSuit value, so the order of entries
// must follow the enumerations.
constexpr std::string_view kRankNames[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
constexpr char kSuitLetters[4] = {'H', 'D', 'C', 'S'};
// UTF-8 of ♥ ♦ ♣ ♠, in suit order.
constexpr std::string_view kSuitSymbols[4] = {"\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3", "\xE2\x99\xA0"};
constexpr std::string_view kEmojiPresentation = "\xEF\xB8\x8F";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::optional<int> ParseRank(std::string_view& text) {
  // Ten is the one rank of two characters, so it is tried first; a lone "1" matches no case below
  // and fails.
  if (text.size() >= 2 && text[0] == '1' && text[1] == '0') {
    text.remove_prefix(2);
    return 9;
  }
  if (text.empty()) return std::nullopt;
  const char c = Upper(text[0]);
  int rank = -1;
  // '2' gives 1 and '9' gives 8, because the ace takes 0.
  if (c >= '2' && c <= '9') rank = c - '1';
  if (c == 'A') rank = 0;
  if (c == 'J') rank = 10;
  if (c == 'Q') rank = 11;
  if (c == 'K') rank = 12;
  if (rank < 0) return std::nullopt;
  text.remove_prefix(1);
  return rank;
}

std::optional<int> ParseSuit(std::string_view text) {
  int suit = -1;
  if (text.size() == 1) {
    for (int s = 0; s < 4; ++s) {
      if (Upper(text[0]) == kSuitLetters[s]) suit = s;
    }
    return suit < 0 ? std::nullopt : std::optional<int>(suit);
  }
  for (int s = 0; s < 4; ++s) {
    // A symbol is three bytes long, so it never enters the one-byte branch above. Text after it
    // other than the selector rejects the token.
    if (text.starts_with(kSuitSymbols[s])) {
      const std::string_view rest = text.substr(kSuitSymbols[s].size());
      if (rest.empty() || rest == kEmojiPresentation) return s;
    }
  }
  return std::nullopt;
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ',';
}

const char* KindName(CardGroup group) {
  switch (group) {
    case CardGroup::Run:
      return "run";
    case CardGroup::Set:
      return "set";
    case CardGroup::DeadWood:
      return "deadwood";
  }
  return "?";
}

}  // namespace

std::optional<int32_t> ParseCardId(std::string_view text) {
  const std::optional<int> rank = ParseRank(text);
  if (!rank) return std::nullopt;
  const std::optional<int> suit = ParseSuit(text);
  if (!suit) return std::nullopt;
  return CardIdOf(static_cast<CardSuit>(*suit), static_cast<CardRank>(*rank));
}

std::string FormatCard(CardSuit suit, CardRank rank) {
  // Negative values become large unsigned ones, so one upper bound guards each table index.
  const auto r = static_cast<uint32_t>(rank);
  const auto s = static_cast<uint32_t>(suit);
  std::string text(r < 13 ? kRankNames[r] : "?");
  text += s < 4 ? kSuitLetters[s] : '?';
  return text;
}

std::string FormatCard(const Card& card) { return FormatCard(card.Suit, card.Rank()); }

std::string FormatCardId(int32_t id) {
  if (!IsValidCardId(id)) return "?";
  return FormatCard(SuitOfId(id), RankOfId(id));
}

std::string FormatCardSymbol(int32_t id) {
  if (!IsValidCardId(id)) return "?";
  // ID 27 gives rank 26 / 4 = 6 and suit 26 % 4 = 2, printed as 7♣; the check above keeps both
  // indexes in range.
  std::string text(kRankNames[static_cast<size_t>(RankOfId(id))]);
  text += kSuitSymbols[static_cast<size_t>(SuitOfId(id))];
  return text;
}

bool ParseHand(std::string_view text, std::vector<int32_t>& ids, std::string& error) {
  ids.clear();
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (IsSeparator(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    i = end;

    const std::optional<int32_t> id = ParseCardId(token);
    if (!id) {
      error = "unknown card \"" + std::string(token) +
              "\" (write a rank A, 2-10, J, Q or K and a suit H, D, C or S, e.g. 10S or QD)";
      return false;
    }
    // Comparing IDs catches "7H 7h" as one card; the message names 7h and adds the earlier 7H
    // because the spellings differ.
    for (size_t k = 0; k < ids.size(); ++k) {
      if (ids[k] == *id) {
        error = "card \"" + std::string(token) + "\" given twice";
        if (tokens[k] != token) error += " (also as \"" + std::string(tokens[k]) + "\")";
        return false;
      }
    }
    ids.push_back(*id);
    tokens.push_back(token);
  }
  if (ids.empty()) {
    error = "no cards given";
    return false;
  }
  return true;
}

int RunArrangeCommand(const std::string& text, std::ostream& out, std::ostream& err) {
  std::vector<int32_t> ids;
  std::string error;
  if (!ParseHand(text, ids, error)) {
    err << "--arrange: " << error << '\n';
    return 2;
  }
  std::vector<Card> deck;
  BuildDeck(deck);
  std::vector<const Card*> hand;
  hand.reserve(ids.size());
  // No lookup gives null here, since ParseHand yields only IDs 1 to 52 and the deck holds them
  // all; BuildMatrix dereferences the pointers unchecked.
  for (const int32_t id : ids) hand.push_back(FindCardById(deck, id));

  const Arrangement arrangement = ArrangeHand(hand, deck);
  for (const Group& group : arrangement.groups) {
    out << FormatCardId(group.ID) << ' ' << KindName(group.CardGroup) << ' ' << group.GroupID << '\n';
  }
  out << "deadwood " << arrangement.deadwood << '\n';
  return 0;
}
