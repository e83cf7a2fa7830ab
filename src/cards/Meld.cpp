#include "cards/Meld.h"

#include <algorithm>
#include <bit>

#include "cards/Deck.h"

namespace {

// GetRuns, GetSet and GetDeadWood follow the written algorithm slot by slot; they
// allocate anyway, and serve as the reference that SplitMelds is tested against.

template <class Sink>
void FindRuns(CardMatrix& matrix, int threshold, Sink&& sink) {
  for (auto& row : matrix) {
    int start = 0;
    for (int r = 0; r <= 13; ++r) {
      if (r < 13 && row[r] != 0) continue;
      const int len = r - start;
      if (len > 0 && len >= threshold) {
        sink(&row[start], len);
        std::fill(row.begin() + start, row.begin() + r, 0);
      }
      start = r + 1;
    }
  }
}

template <class Sink>
void FindSets(CardMatrix& matrix, int threshold, Sink&& sink) {
  for (int r = 0; r < 13; ++r) {
    int32_t ids[4];
    int n = 0;
    for (int s = 0; s < 4; ++s) {
      if (matrix[s][r] > 0) ids[n++] = matrix[s][r];
    }
    if (n > 0 && n >= threshold) {
      sink(ids, n);
      for (int s = 0; s < 4; ++s) {
        if (matrix[s][r] > 0) matrix[s][r] = 0;
      }
    }
  }
}

// SplitMelds works on bit masks of the slots (bit r of suit s), reading IDs from the
// untouched matrix. Runs look at occupied (non-zero) slots, sets and deadwood at
// positive ones, as the reference finders do.
struct SlotMasks {
  std::array<uint32_t, 4> occupied{};
  std::array<uint32_t, 4> positive{};

  explicit SlotMasks(const CardMatrix& matrix) {
    for (int s = 0; s < 4; ++s) {
      for (int r = 0; r < 13; ++r) Mark(matrix, s, r);
    }
  }

  // Only the hand's slots can be filled in a matrix built from the hand.
  SlotMasks(const CardMatrix& matrix, std::span<const Card* const> hand) {
    for (const Card* card : hand) {
      const auto s = static_cast<uint32_t>(card->Suit);
      const auto r = static_cast<uint32_t>(card->Rank());
      if (s < 4 && r < 13) Mark(matrix, static_cast<int>(s), static_cast<int>(r));
    }
  }

 private:
  void Mark(const CardMatrix& matrix, int s, int r) {
    occupied[s] |= static_cast<uint32_t>(matrix[s][r] != 0) << r;
    positive[s] |= static_cast<uint32_t>(matrix[s][r] > 0) << r;
  }
};

// Appends melds to fixed storage: ids plus the start of each meld.
struct MeldSink {
  int32_t* ids;
  uint8_t* starts;
  int melds = 0;
  int count = 0;

  void Begin() { starts[melds] = static_cast<uint8_t>(count); }
  void Add(int32_t id) { ids[count++] = id; }
  void End() { starts[++melds] = static_cast<uint8_t>(count); }
};

void MaskRuns(const CardMatrix& matrix, SlotMasks& masks, int threshold, MeldSink& sink) {
  for (int s = 0; s < 4; ++s) {
    uint32_t rest = masks.occupied[s];
    while (rest != 0) {
      const int lo = std::countr_zero(rest);
      const int len = std::countr_one(rest >> lo);
      const uint32_t stretch = ((1u << len) - 1u) << lo;
      rest &= ~stretch;
      if (len < threshold) continue;
      sink.Begin();
      for (int r = lo; r < lo + len; ++r) sink.Add(matrix[s][r]);
      sink.End();
      masks.occupied[s] &= ~stretch;
      masks.positive[s] &= ~stretch;
    }
  }
}

void MaskSets(const CardMatrix& matrix, SlotMasks& masks, int threshold, MeldSink& sink) {
  const uint32_t a = masks.positive[0], b = masks.positive[1];
  const uint32_t c = masks.positive[2], d = masks.positive[3];
  if (threshold > 4) return;
  // Ranks holding at least 1, 2, 3 and 4 positive slots.
  const uint32_t atLeast[4] = {a | b | c | d, (a & b) | (c & d) | ((a | b) & (c | d)),
                               (a & b & (c | d)) | (c & d & (a | b)), a & b & c & d};
  uint32_t ranks = atLeast[std::max(threshold, 1) - 1];
  while (ranks != 0) {
    const int r = std::countr_zero(ranks);
    ranks &= ranks - 1;
    const uint32_t bit = 1u << r;
    sink.Begin();
    for (int s = 0; s < 4; ++s) {
      if (masks.positive[s] & bit) {
        sink.Add(matrix[s][r]);
        masks.positive[s] &= ~bit;
        masks.occupied[s] &= ~bit;
      }
    }
    sink.End();
  }
}

// Positions rank * 4 + suit, so ascending bits give rank-major, suit-minor order.
void MaskDeadWood(const CardMatrix& matrix, const SlotMasks& masks, MeldSink& sink) {
  uint64_t order = 0;
  for (int s = 0; s < 4; ++s) {
    for (uint32_t rest = masks.positive[s]; rest != 0; rest &= rest - 1) {
      order |= uint64_t{1} << (std::countr_zero(rest) * 4 + s);
    }
  }
  for (; order != 0; order &= order - 1) {
    const int p = std::countr_zero(order);
    sink.Add(matrix[p & 3][p >> 2]);
  }
}

// Points of each byte of a CardSet: byte i holds ranks 2i and 2i + 1.
constexpr auto kBytePoints = [] {
  std::array<std::array<uint8_t, 256>, 7> table{};
  for (int i = 0; i < 7; ++i) {
    for (int b = 0; b < 256; ++b) {
      int points = 0;
      for (int bit = 0; bit < 8; ++bit) {
        if (b >> bit & 1) points += ValueOfRank(static_cast<CardRank>(2 * i + bit / 4));
      }
      table[static_cast<size_t>(i)][static_cast<size_t>(b)] = static_cast<uint8_t>(points);
    }
  }
  return table;
}();

// Entries of a pass in MeldSplit order: runs by suit then rank, sets by rank then
// suit, deadwood by ascending bit. `emit(kind, meld, id)` numbers melds from 0 and
// gives deadwood -1.
template <class Emit>
void ForEachEntry(const MeldMasks& masks, Emit&& emit) {
  int32_t meld = 0;
  for (int s = 0; s < 4; ++s) {
    CardSet rest = (masks.runs >> s) & kRankBase;
    while (rest != 0) {
      int p = std::countr_zero(rest);
      do {
        emit(CardGroup::Run, meld, p + s + 1);
        rest &= rest - 1;
        p += 4;
      } while ((rest >> p) & 1u);
      ++meld;
    }
  }
  for (CardSet sets = masks.sets; sets != 0; ++meld) {
    CardSet rank = sets & (CardSet{0xF} << (std::countr_zero(sets) & ~3));
    sets &= ~rank;
    for (; rank != 0; rank &= rank - 1) emit(CardGroup::Set, meld, std::countr_zero(rank) + 1);
  }
  for (CardSet dead = masks.deadWood; dead != 0; dead &= dead - 1) {
    emit(CardGroup::DeadWood, -1, std::countr_zero(dead) + 1);
  }
}

// Values of the hand's cards by ID (the first card holding an ID counts), so a
// deadwood list is summed without scanning the hand per entry.
class HandValues {
 public:
  explicit HandValues(std::span<const Card* const> hand) : hand(hand) {
    for (const Card* card : hand) {
      const int32_t id = card->ID;
      if (!IsValidCardId(id) || (seen >> id & 1u)) continue;
      seen |= uint64_t{1} << id;
      value[id] = card->CardValue();
    }
  }

  int Points(std::span<const int32_t> deadWood, int guesscardID, const std::vector<Card>& deck) const {
    if (hand.empty()) return 0;
    int total = 0;
    for (const int32_t id : deadWood) {
      if (IsValidCardId(id)) {
        if (seen >> id & 1u) {
          total += value[id];
          continue;
        }
      } else if (const Card* card = FindInHand(id)) {
        // IDs outside 1..52 only come from hand-made cards; they are looked up directly.
        total += card->CardValue();
        continue;
      }
      if (id == guesscardID) {
        if (const Card* data = FindCardById(deck, id)) total += data->CardValue();
      }
    }
    return total;
  }

 private:
  const Card* FindInHand(int32_t id) const {
    for (const Card* card : hand) {
      if (card->ID == id) return card;
    }
    return nullptr;
  }

  std::span<const Card* const> hand;
  uint64_t seen = 0;
  std::array<int32_t, kCardCount + 1> value;
};

}  // namespace

void AddCardToMatrix(CardMatrix& matrix, const Card& card) {
  const auto s = static_cast<uint32_t>(card.Suit);
  const auto r = static_cast<uint32_t>(card.Rank());
  if (s < 4 && r < 13) matrix[s][r] = card.ID;
}

CardMatrix BuildMatrix(std::span<const Card* const> hand) {
  CardMatrix matrix{};
  for (const Card* card : hand) AddCardToMatrix(matrix, *card);
  return matrix;
}

std::vector<Meld> GetRuns(CardMatrix& matrix, int threshold) {
  std::vector<Meld> runs;
  FindRuns(matrix, threshold, [&](const int32_t* ids, int n) { runs.emplace_back(ids, ids + n); });
  return runs;
}

std::vector<Meld> GetSet(CardMatrix& matrix, int threshold) {
  std::vector<Meld> sets;
  FindSets(matrix, threshold, [&](const int32_t* ids, int n) { sets.emplace_back(ids, ids + n); });
  return sets;
}

std::vector<int32_t> GetDeadWood(const CardMatrix& matrix) {
  std::vector<int32_t> deadWood;
  for (int r = 0; r < 13; ++r) {
    for (int s = 0; s < 4; ++s) {
      if (matrix[s][r] > 0) deadWood.push_back(matrix[s][r]);
    }
  }
  return deadWood;
}

int CaculateDeadwoodPoint(std::span<const int32_t> deadWood, int guesscardID, std::span<const Card* const> hand,
                          const std::vector<Card>& deck) {
  return HandValues(hand).Points(deadWood, guesscardID, deck);
}

class MeldSplitBuilder {
 public:
  static MeldSplit Split(const CardMatrix& matrix, SlotMasks masks, MeldOrder order, int threshold);
  static MeldSplit FromMasks(const MeldMasks& masks);
};

bool ToCardSet(std::span<const Card* const> hand, CardSet& set) {
  set = 0;
  for (const Card* card : hand) {
    if (!IsStandardCard(*card)) return false;
    set |= CardBit(card->ID);
  }
  return true;
}

int PointsOf(CardSet cards) {
  const auto byte = [cards](size_t i) { return kBytePoints[i][(cards >> (8 * i)) & 0xFF]; };
  return byte(0) + byte(1) + byte(2) + byte(3) + byte(4) + byte(5) + byte(6);
}

MeldSplit SplitMelds(CardSet cards, MeldOrder order, int threshold) {
  return MeldSplitBuilder::FromMasks(SplitMasks(cards, order, threshold));
}

MeldSplit MeldSplitBuilder::FromMasks(const MeldMasks& masks) {
  MeldSplit split;
  split.starts[0] = 0;
  MeldSink sink{split.ids.data(), split.starts.data()};
  int32_t open = -1;  // the meld being written
  ForEachEntry(masks, [&](CardGroup kind, int32_t meld, int32_t id) {
    if (meld != open) {
      if (open >= 0) sink.End();
      if (meld >= 0) sink.Begin();
      open = meld;
    }
    if (kind == CardGroup::Run) split.runCount = meld + 1;
    sink.Add(id);
  });
  if (open >= 0) sink.End();
  split.setCount = sink.melds - split.runCount;
  split.idCount = sink.count;
  split.deadStart = sink.count - std::popcount(masks.deadWood);
  return split;
}

MeldSplit SplitMelds(const CardMatrix& matrix, MeldOrder order, int threshold) {
  return MeldSplitBuilder::Split(matrix, SlotMasks(matrix), order, threshold);
}

MeldSplit MeldSplitBuilder::Split(const CardMatrix& matrix, SlotMasks masks, MeldOrder order, int threshold) {
  MeldSplit split;
  split.starts[0] = 0;
  MeldSink runs{split.ids.data(), split.starts.data()};
  // Sets are listed after the runs whichever finder ran first, so they are gathered
  // aside and appended.
  std::array<int32_t, kCardCount> setIds;
  std::array<uint8_t, kCardCount + 1> setStarts;
  MeldSink sets{setIds.data(), setStarts.data()};
  if (order == MeldOrder::RunsFirst) {
    MaskRuns(matrix, masks, threshold, runs);
    MaskSets(matrix, masks, threshold, sets);
  } else {
    MaskSets(matrix, masks, threshold, sets);
    MaskRuns(matrix, masks, threshold, runs);
  }
  split.runCount = runs.melds;
  split.setCount = sets.melds;
  std::copy_n(setIds.begin(), sets.count, split.ids.begin() + runs.count);
  for (int i = 1; i <= sets.melds; ++i) {
    split.starts[runs.melds + i] = static_cast<uint8_t>(runs.count + setStarts[i]);
  }
  split.deadStart = runs.count + sets.count;
  MeldSink dead{split.ids.data(), split.starts.data(), 0, split.deadStart};
  MaskDeadWood(matrix, masks, dead);
  split.idCount = dead.count;
  return split;
}

std::vector<Group> GroupsOf(const MeldSplit& split) {
  std::vector<Group> groups;
  const auto dead = split.DeadWood();
  groups.reserve(static_cast<size_t>(split.CardCount()));
  int32_t groupId = 0;
  for (int i = 0; i < split.RunCount(); ++i, ++groupId) {
    for (const int32_t id : split.Run(i)) groups.push_back({groupId, CardGroup::Run, id});
  }
  for (int i = 0; i < split.SetCount(); ++i, ++groupId) {
    for (const int32_t id : split.Set(i)) groups.push_back({groupId, CardGroup::Set, id});
  }
  for (const int32_t id : dead) groups.push_back({-1, CardGroup::DeadWood, id});
  return groups;
}

Arrangement ArrangeHand(std::span<const Card* const> hand, const std::vector<Card>& deck) {
  CardSet cards = 0;
  if (ToCardSet(hand, cards)) {
    // Every deadwood card is a hand card valued by its rank.
    const MeldMasks runsFirst = SplitMasks(cards, MeldOrder::RunsFirst);
    const MeldMasks setsFirst = SplitMasks(cards, MeldOrder::SetsFirst);
    const int b = PointsOf(runsFirst.deadWood);
    const int c = PointsOf(setsFirst.deadWood);
    const MeldMasks& chosen = c < b ? setsFirst : runsFirst;
    Arrangement arrangement{{}, c < b ? c : b};
    arrangement.groups.reserve(static_cast<size_t>(std::popcount(cards)));
    ForEachEntry(chosen, [&](CardGroup kind, int32_t meld, int32_t id) {
      arrangement.groups.push_back({meld, kind, id});
    });
    return arrangement;
  }
  const CardMatrix matrix = BuildMatrix(hand);
  const SlotMasks masks(matrix, hand);
  const MeldSplit runsFirst = MeldSplitBuilder::Split(matrix, masks, MeldOrder::RunsFirst, kMeldThreshold);
  const MeldSplit setsFirst = MeldSplitBuilder::Split(matrix, masks, MeldOrder::SetsFirst, kMeldThreshold);
  const HandValues values(hand);
  const int b = values.Points(runsFirst.DeadWood(), -1, deck);
  const int c = values.Points(setsFirst.DeadWood(), -1, deck);
  // Ties go to runs-first.
  if (c < b) return {GroupsOf(setsFirst), c};
  return {GroupsOf(runsFirst), b};
}

std::vector<std::vector<Group>> SplitSetAndRunGroup(std::span<const Group> groups) {
  std::vector<std::vector<Group>> stretches;
  size_t i = 0;
  while (i < groups.size()) {
    const Group& first = groups[i];
    size_t end = i + 1;
    while (end < groups.size() && groups[end].GroupID == first.GroupID && groups[end].CardGroup == first.CardGroup) {
      ++end;
    }
    stretches.emplace_back(groups.begin() + static_cast<std::ptrdiff_t>(i),
                           groups.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  return stretches;
}
