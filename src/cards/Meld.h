#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "cards/Card.h"
#include "cards/Group.h"

// Hand of cards laid out by [suit][rank]; a slot holds the card's ID or 0 when empty.
using CardMatrix = std::array<std::array<int32_t, 13>, 4>;

// Card IDs of one run or set, in the order the finder produced them.
using Meld = std::vector<int32_t>;

// The meld length used for real melds; the computer also counts near-melds with 2.
constexpr int kMeldThreshold = 3;

// Matrix of the given cards (none null). A card whose suit or rank lies outside the
// matrix is left out rather than written out of bounds.
CardMatrix BuildMatrix(std::span<const Card* const> hand);
void AddCardToMatrix(CardMatrix& matrix, const Card& card);

// Maximal same-suit sequences of at least `threshold` cards (ace low, no wrap), by
// suit Heart..Spade, each in ascending rank. Their slots are cleared.
std::vector<Meld> GetRuns(CardMatrix& matrix, int threshold);

// Per rank A..K, all remaining cards of that rank when there are at least `threshold`,
// in suit order Heart..Spade. Their slots are cleared.
std::vector<Meld> GetSet(CardMatrix& matrix, int threshold);

// Every remaining card, rank A..K outer, suit Heart..Spade inner: the last entry is
// the highest-ranked card.
std::vector<int32_t> GetDeadWood(const CardMatrix& matrix);

// Sum of the values of the listed cards. An ID held by the hand counts that card's
// value; otherwise an ID equal to guesscardID counts the deck card's value; any other
// ID counts nothing. An empty hand gives 0.
int CaculateDeadwoodPoint(std::span<const int32_t> deadWood, int guesscardID, std::span<const Card* const> hand,
                          const std::vector<Card>& deck);

enum class MeldOrder { RunsFirst, SetsFirst };

// Result of one finder pass (runs then sets, or sets then runs, then deadwood) held in
// fixed storage, so the arrangement and the computer's evaluations do not allocate.
class MeldSplit {
 public:
  int RunCount() const { return runCount; }
  int SetCount() const { return setCount; }
  int CardCount() const { return idCount; }
  std::span<const int32_t> Run(int i) const { return Slice(i); }
  std::span<const int32_t> Set(int i) const { return Slice(runCount + i); }
  std::span<const int32_t> DeadWood() const {
    return {ids.data() + deadStart, static_cast<size_t>(idCount - deadStart)};
  }

 private:
  friend class MeldSplitBuilder;  // fills it; defined with the finders

  std::span<const int32_t> Slice(int i) const {
    return {ids.data() + starts[i], static_cast<size_t>(starts[i + 1] - starts[i])};
  }

  // Left uninitialised: only the entries below idCount and starts[0..melds] are
  // written and read, and zeroing them costs as much as a pass.
  std::array<int32_t, kCardCount> ids;         // runs, then sets, then deadwood
  std::array<uint8_t, kCardCount + 1> starts;  // start of meld i; starts[melds] ends them
  int runCount = 0;
  int setCount = 0;
  int deadStart = 0;
  int idCount = 0;
};

// One pass with the same results as calling GetRuns, GetSet and GetDeadWood in that
// order (GetSet first for SetsFirst) on a copy of the matrix; the matrix is not changed.
MeldSplit SplitMelds(const CardMatrix& matrix, MeldOrder order, int threshold = kMeldThreshold);

// Cards whose ID is the one their suit and rank give (CardIdOf), as bits ID - 1, that
// is bit rank * 4 + suit. Ascending bits are rank-major, suit-minor, and a suit's
// cards sit four bits apart, so both finders work on the whole set at once.
using CardSet = uint64_t;

constexpr CardSet CardBit(int32_t id) { return CardSet{1} << (id - 1); }

// Whether the card can go into a CardSet: suit and rank on the board and the ID that
// numbering gives them. Its value is then ValueOfRank of its rank.
inline bool IsStandardCard(const Card& card) {
  const auto s = static_cast<uint32_t>(card.Suit);
  const auto r = static_cast<uint32_t>(card.Rank());
  return s < 4 && r < 13 && card.ID == static_cast<int32_t>(r * 4 + s + 1);
}

// The set of the cards, or false (and the set left partial) when one is not standard.
bool ToCardSet(std::span<const Card* const> hand, CardSet& set);

// The cards of one pass, by kind; together they are the cards passed in.
struct MeldMasks {
  CardSet runs = 0;
  CardSet sets = 0;
  CardSet deadWood = 0;
};

// Bit 0 of every rank's four bits in a CardSet: the hearts.
constexpr CardSet kRankBase = 0x1111111111111;

// Cards in a same-suit stretch of at least `threshold` cards: a card is in one when
// some `threshold` consecutive ranks of its suit, four bits apart, are all held.
constexpr CardSet RunCells(CardSet cards, int threshold) {
  if (threshold == 3) {
    const CardSet starts = cards & (cards >> 4) & (cards >> 8);
    return starts | (starts << 4) | (starts << 8);
  }
  if (threshold == 2) {
    const CardSet starts = cards & (cards >> 4);
    return starts | (starts << 4);
  }
  if (threshold <= 1) return cards;
  if (threshold > 13) return 0;
  CardSet starts = cards;
  for (int k = 1; k < threshold; ++k) starts &= cards >> (4 * k);
  CardSet cells = starts;
  for (int k = 1; k < threshold; ++k) cells |= starts << (4 * k);
  return cells;
}

// Cards of the ranks holding at least `threshold` cards, by a count per rank nibble.
constexpr CardSet SetCells(CardSet cards, int threshold) {
  if (threshold <= 1) return cards;
  if (threshold > 4) return 0;
  CardSet count = cards - ((cards >> 1) & (kRankBase * 5));
  count = (count & (kRankBase * 3)) + ((count >> 2) & (kRankBase * 3));
  // A nibble count of 0..4 plus 8 - threshold reaches 8 exactly when it is enough.
  const CardSet full = ((count + kRankBase * static_cast<CardSet>(8 - threshold)) >> 3) & kRankBase;
  return (full * 0xF) & cards;
}

// The same pass as SplitMelds on the matrix of these cards, as card sets. Inline, so
// that a caller's constant order and threshold fold away.
constexpr MeldMasks SplitMasks(CardSet cards, MeldOrder order, int threshold = kMeldThreshold) {
  MeldMasks masks;
  if (order == MeldOrder::RunsFirst) {
    masks.runs = RunCells(cards, threshold);
    masks.sets = SetCells(cards & ~masks.runs, threshold);
  } else {
    masks.sets = SetCells(cards, threshold);
    masks.runs = RunCells(cards & ~masks.sets, threshold);
  }
  masks.deadWood = cards & ~(masks.runs | masks.sets);
  return masks;
}

// SplitMelds on the matrix of these cards, without building it.
MeldSplit SplitMelds(CardSet cards, MeldOrder order, int threshold = kMeldThreshold);

// Sum of ValueOfRank over the cards.
int PointsOf(CardSet cards);

struct Arrangement {
  std::vector<Group> groups;  // display order: runs, sets, then deadwood by ascending rank
  int deadwood = 0;           // points of the chosen pass
};

// The hand's arrangement: both passes at threshold 3, the sets-first one only when it
// leaves strictly fewer points. Greedy by design; it does not look for the optimum.
Arrangement ArrangeHand(std::span<const Card* const> hand, const std::vector<Card>& deck);

// Entries of a pass in display order, melds numbered from 0, deadwood -1.
std::vector<Group> GroupsOf(const MeldSplit& split);

// Consecutive stretches of entries sharing GroupID and CardGroup, in order.
std::vector<std::vector<Group>> SplitSetAndRunGroup(std::span<const Group> groups);
