#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Card.h"
#include "Group.h"

// Hand of cards laid out by [suit][rank]; a slot holds the card's ID or 0 when empty.
using CardMatrix = std::array<std::array<int32_t, 13>, 4>;

// At most N entries in place, no heap block: the computer runs the finders several
// times a turn, and a block for every meld and list would cost more than the search.
template <typename T, size_t N>
class FixedList {
 public:
  FixedList() = default;
  FixedList(const T* first, const T* last) {
    for (; first != last; ++first) push_back(*first);
  }

  void push_back(const T& value) {
    assert(count < N);
    items[count++] = value;
  }

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  const T* data() const { return items.data(); }
  const T* begin() const { return items.data(); }
  const T* end() const { return items.data() + count; }
  const T& back() const { return items[count - 1]; }

 private:
  std::array<T, N> items;  // only the first `count` are set
  size_t count = 0;
};

// Card IDs of one run or set, in the order the finder produced them, as stored in
// its MeldList.
using Meld = std::span<const int32_t>;

// Runs or sets in finding order, their card IDs one after another in one array: a
// matrix holds at most the deck, and a suit's 13 slots hold at most seven stretches,
// so four suits at most 28 runs; sets are at most one per rank. No heap block either.
class MeldList {
 public:
  struct Iterator {
    const MeldList* list;
    size_t index;
    Meld operator*() const { return (*list)[index]; }
    Iterator& operator++() {
      ++index;
      return *this;
    }
    bool operator==(const Iterator&) const = default;
  };

  // Appends one meld of the given IDs.
  void Add(std::span<const int32_t> meld) {
    assert(count_ + 1 < bounds_.size() && bounds_[count_] + meld.size() <= ids_.size());
    std::copy(meld.begin(), meld.end(), ids_.begin() + bounds_[count_]);
    bounds_[count_ + 1] = static_cast<uint8_t>(bounds_[count_] + meld.size());
    ++count_;
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Meld operator[](size_t i) const { return Meld(ids_.data() + bounds_[i], ids_.data() + bounds_[i + 1]); }
  Meld back() const { return (*this)[count_ - 1]; }
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, count_}; }

 private:
  std::array<int32_t, kCardCount> ids_;  // only the first bounds_[count_] are set
  std::array<uint8_t, 29> bounds_{};     // meld i holds ids_[bounds_[i]] up to bounds_[i + 1]
  size_t count_ = 0;
};
// Card IDs outside the melds, at most the whole deck.
using DeadWood = FixedList<int32_t, kCardCount>;

// The meld length used for real melds; the computer also counts near-melds with 2.
constexpr int kMeldThreshold = 3;

// Matrix of the given cards (none null). A card whose suit or rank lies outside the
// matrix is left out rather than written out of bounds.
CardMatrix BuildMatrix(std::span<const Card* const> hand);
void AddCardToMatrix(CardMatrix& matrix, const Card& card);

// Maximal same-suit sequences of at least `threshold` cards (ace low, no wrap), by
// suit Heart..Spade, each in ascending rank. Their slots are cleared.
MeldList GetRuns(CardMatrix& matrix, int threshold);

// Per rank A..K, all remaining cards of that rank when there are at least `threshold`,
// in suit order Heart..Spade. Their slots are cleared.
MeldList GetSet(CardMatrix& matrix, int threshold);

// Every remaining card, rank A..K outer, suit Heart..Spade inner: the last entry is
// the highest-ranked card.
DeadWood GetDeadWood(const CardMatrix& matrix);

// Sum of the values of the listed cards. An ID held by the hand counts that card's
// value; otherwise an ID equal to guesscardID counts the deck card's value; any other
// ID counts nothing. An empty hand gives 0.
int CaculateDeadwoodPoint(std::span<const int32_t> deadWood, int guesscardID, std::span<const Card* const> hand,
                          const std::vector<Card>& deck);

enum class MeldOrder { RunsFirst, SetsFirst };

// What one pass of the finders leaves: GetRuns then GetSet (or GetSet then GetRuns),
// then GetDeadWood of the rest.
struct MeldPass {
  MeldList runs;
  MeldList sets;
  DeadWood deadWood;
};

// One pass on a copy of the matrix.
MeldPass FindMelds(CardMatrix matrix, MeldOrder order, int threshold = kMeldThreshold);

struct Arrangement {
  std::vector<Group> groups;  // display order: runs, sets, then deadwood by ascending rank
  int deadwood = 0;           // points of the chosen pass
};

// The hand's arrangement: both passes at threshold 3, the sets-first one only when it
// leaves strictly fewer points. Greedy by design; it does not look for the optimum.
Arrangement ArrangeHand(std::span<const Card* const> hand, const std::vector<Card>& deck);

// Consecutive stretches of entries sharing GroupID and CardGroup, in order.
std::vector<std::vector<Group>> SplitSetAndRunGroup(std::span<const Group> groups);
