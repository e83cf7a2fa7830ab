/*
 * Finds runs and sets in a hand and picks the better of two greedy arrangements. BuildMatrix lays
 * the cards out by suit and rank, and GetRuns and GetSet each clear the slots they use, so
 * whichever goes first claims contested cards and GetDeadWood collects the leftovers. ArrangeHand
 * tries both orders on copies of the matrix, compares their points and flattens the winner into
 * groups. SplitSetAndRunGroup cuts such a list back into its melds.
 */
#include "Meld.h"

#include <algorithm>
#include <bit>

#include "Deck.h"

void AddCardToMatrix(CardMatrix& matrix, const Card& card) {
  const auto s = static_cast<uint32_t>(card.Suit);
  const auto r = static_cast<uint32_t>(card.Rank());
  if (s < 4 && r < 13) matrix[s][r] = card.ID;
}

CardMatrix BuildMatrix(std::span<const Card* const> hand) {
  // The braces zero every slot, and zero is what the finders take as empty.
  CardMatrix matrix{};
  for (const Card* card : hand) AddCardToMatrix(matrix, *card);
  return matrix;
}

MeldList GetRuns(CardMatrix& matrix, int threshold) {
  MeldList runs;
  for (auto& row : matrix) {
    // Bit r: the slot of rank r is occupied. The walk then goes a stretch at a time,
    // not a slot at a time: a slot-by-slot walk over a dealt hand mispredicts a branch
    // at nearly every card, and the computer runs this several times a turn.
    uint32_t rest = 0;
    for (int r = 0; r < 13; ++r) rest |= static_cast<uint32_t>(row[r] != 0) << r;
    while (rest != 0) {
      // With A, 2, 3 and 5 of a suit, `rest` is binary 10111: low is 0 and length 3, and clearing
      // them leaves 10000. The next turn finds low 4 and length 1, too short at threshold 3.
      const int low = std::countr_zero(rest);
      const int length = std::countr_one(rest >> low);
      rest &= ~(((1u << length) - 1u) << low);
      // The slots of a short stretch stay filled, so its cards can still join a set or become
      // deadwood.
      if (length < threshold) continue;
      // The Meld is only a view of the row, so Add has to copy the IDs before the fill below
      // zeroes them.
      runs.Add(Meld(row.data() + low, static_cast<size_t>(length)));
      std::fill_n(row.begin() + low, length, 0);
    }
  }
  return runs;
}

MeldList GetSet(CardMatrix& matrix, int threshold) {
  MeldList sets;
  for (int r = 0; r < 13; ++r) {
    std::array<int32_t, 4> set;
    int count = 0;
    for (const auto& row : matrix)
      if (row[r] > 0) set[static_cast<size_t>(count++)] = row[r];
    // The zero test keeps ranks without cards from adding empty sets when the threshold is 0 or
    // less.
    if (count == 0 || count < threshold) continue;
    for (auto& row : matrix)
      if (row[r] > 0) row[r] = 0;
    sets.Add(Meld(set.data(), static_cast<size_t>(count)));
  }
  return sets;
}

DeadWood GetDeadWood(const CardMatrix& matrix) {
  DeadWood deadWood;
  for (int r = 0; r < 13; ++r) {
    for (const auto& row : matrix) {
      if (row[r] > 0) deadWood.push_back(row[r]);
    }
  }
  return deadWood;
}

int CaculateDeadwoodPoint(std::span<const int32_t> deadWood, int guesscardID, std::span<const Card* const> hand,
                          const std::vector<Card>& deck) {
  if (hand.empty()) return 0;
  int total = 0;
  for (const int32_t id : deadWood) {
    const Card* card = nullptr;
    for (const Card* held : hand) {
      if (held->ID == id) {
        card = held;
        break;
      }
    }
    // The hand is searched first, so the deck is consulted only for a guessed card that is not
    // held.
    if (!card && id == guesscardID) card = FindCardById(deck, id);
    if (card) total += card->CardValue();
  }
  return total;
}

MeldPass FindMelds(CardMatrix matrix, MeldOrder order, int threshold) {
  // A braced list is evaluated left to right, and its parts are built in place.
  if (order == MeldOrder::RunsFirst)
    return {GetRuns(matrix, threshold), GetSet(matrix, threshold), GetDeadWood(matrix)};
  // Sets must be taken before the return list, whose first member is the runs; otherwise GetRuns
  // would claim the shared cards.
  const MeldList sets = GetSet(matrix, threshold);
  return {GetRuns(matrix, threshold), sets, GetDeadWood(matrix)};
}

Arrangement ArrangeHand(std::span<const Card* const> hand, const std::vector<Card>& deck) {
  const CardMatrix matrix = BuildMatrix(hand);
  const MeldPass runsFirst = FindMelds(matrix, MeldOrder::RunsFirst);
  const MeldPass setsFirst = FindMelds(matrix, MeldOrder::SetsFirst);
  // Passing -1 switches the guess off, since deadwood IDs are above 0. For 5S 6S 7S 7H 7D,
  // runs-first leaves two sevens, b = 14, and sets-first leaves 5 and 6, c = 11, so sets-first
  // wins.
  const int b = CaculateDeadwoodPoint(runsFirst.deadWood, -1, hand, deck);
  const int c = CaculateDeadwoodPoint(setsFirst.deadWood, -1, hand, deck);
  // Ties go to runs-first.
  const MeldPass& chosen = c < b ? setsFirst : runsFirst;

  Arrangement arrangement{{}, c < b ? c : b};
  arrangement.groups.reserve(hand.size());
  int32_t groupId = 0;
  for (const Meld& run : chosen.runs) {
    for (const int32_t id : run) arrangement.groups.push_back({groupId, CardGroup::Run, id});
    ++groupId;
  }
  for (const Meld& set : chosen.sets) {
    for (const int32_t id : set) arrangement.groups.push_back({groupId, CardGroup::Set, id});
    ++groupId;
  }
  for (const int32_t id : chosen.deadWood) arrangement.groups.push_back({-1, CardGroup::DeadWood, id});
  return arrangement;
}

std::vector<std::vector<Group>> SplitSetAndRunGroup(std::span<const Group> groups) {
  std::vector<std::vector<Group>> stretches;
  size_t i = 0;
  while (i < groups.size()) {
    const Group& first = groups[i];
    size_t end = i + 1;
    // Only neighbours are joined: equal numbers separated by another group give two stretches.
    // Each stretch has at least one entry, so callers may use front() and back().
    while (end < groups.size() && groups[end].GroupID == first.GroupID && groups[end].CardGroup == first.CardGroup) {
      ++end;
    }
    stretches.emplace_back(groups.begin() + static_cast<std::ptrdiff_t>(i),
                           groups.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  return stretches;
}
