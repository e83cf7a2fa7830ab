/*
 * Times several routes from the same random hands to their melds and deadwood points. Data()
 * builds the hands once and each benchmark walks them by index, so the figures can be set side by
 * side. The last three do the same job, splitting hand plus guess card in both orders, on
 * different representations: a matrix with SplitMelds, card sets, and finders that return vectors.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "cards/Deck.h"
#include "cards/Meld.h"

namespace {

// A power of two, so the index wrap `(i + 1) % kHands` needs no division.
constexpr size_t kHands = 1024;
constexpr size_t kHandSize = 11;

struct Hands {
  std::vector<Card> deck;
  // Pointers into `deck`, which must not grow or be replaced once the hands are built.
  std::vector<std::array<const Card*, kHandSize>> hands;
  std::vector<std::vector<int32_t>> deadWood;  // of the runs-first pass, plus a guess card
  // ID of the twelfth shuffled card, so it is never one of the hand's eleven.
  std::vector<int32_t> guess;

  Hands() {
    BuildDeck(deck);
    std::mt19937 rng(7);
    std::vector<int32_t> ids(52);
    for (int32_t i = 0; i < 52; ++i) ids[static_cast<size_t>(i)] = i + 1;
    for (size_t h = 0; h < kHands; ++h) {
      std::shuffle(ids.begin(), ids.end(), rng);
      std::array<const Card*, kHandSize> hand{};
      // IDs run from 1 to 52 and index the deck as ID - 1, so ID 52 is deck[51]. This relies on
      // BuildDeck filling the deck in ID order.
      for (size_t i = 0; i < kHandSize; ++i) hand[i] = &deck[static_cast<size_t>(ids[i]) - 1];
      hands.push_back(hand);
      const auto dead = SplitMelds(BuildMatrix(hand), MeldOrder::RunsFirst).DeadWood();
      deadWood.emplace_back(dead.begin(), dead.end());
      // The matrix held only the eleven cards, so the guess is appended here: three deadwood cards
      // give a list of four.
      deadWood.back().push_back(ids[kHandSize]);
      guess.push_back(ids[kHandSize]);
    }
  }
};

// Built on the first call, which each benchmark makes before its loop, so the shuffling and first
// splits are not timed.
const Hands& Data() {
  static const Hands data;
  return data;
}

// Both passes, the choice and the display-order groups of a random 11-card hand.
void BM_ArrangeHand(benchmark::State& state) {
  const Hands& data = Data();
  size_t i = 0;
  for (auto _ : state) {
    Arrangement arrangement = ArrangeHand(data.hands[i], data.deck);
    benchmark::DoNotOptimize(arrangement);
    i = (i + 1) % kHands;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArrangeHand);

// Deadwood points of an 11-card hand's deadwood list with a guess card from outside.
void BM_CaculateDeadwoodPoint(benchmark::State& state) {
  const Hands& data = Data();
  size_t i = 0;
  for (auto _ : state) {
    int points = CaculateDeadwoodPoint(data.deadWood[i], data.guess[i], data.hands[i], data.deck);
    benchmark::DoNotOptimize(points);
    i = (i + 1) % kHands;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaculateDeadwoodPoint);

// The computer's evaluation path: both passes on the hand plus one candidate, no groups.
void BM_SplitMeldsBothPasses(benchmark::State& state) {
  const Hands& data = Data();
  size_t i = 0;
  for (auto _ : state) {
    CardMatrix matrix = BuildMatrix(data.hands[i]);
    AddCardToMatrix(matrix, data.deck[static_cast<size_t>(data.guess[i]) - 1]);
    const MeldSplit a = SplitMelds(matrix, MeldOrder::RunsFirst);
    const MeldSplit b = SplitMelds(matrix, MeldOrder::SetsFirst);
    int points = CaculateDeadwoodPoint(a.DeadWood(), data.guess[i], data.hands[i], data.deck) +
                 CaculateDeadwoodPoint(b.DeadWood(), data.guess[i], data.hands[i], data.deck);
    benchmark::DoNotOptimize(points);
    i = (i + 1) % kHands;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitMeldsBothPasses);

// The same evaluation on card sets, as the computer runs it for a standard hand.
void BM_SplitMasksBothPasses(benchmark::State& state) {
  const Hands& data = Data();
  // Converted before the loop, so the timed part is the OR with the guess, the two splits and the
  // point sums.
  std::vector<CardSet> hands;
  for (const auto& hand : data.hands) {
    CardSet cards = 0;
    ToCardSet(hand, cards);
    hands.push_back(cards);
  }
  size_t i = 0;
  for (auto _ : state) {
    const CardSet guess = CardBit(data.guess[i]);
    const CardSet cards = hands[i] | guess;
    benchmark::DoNotOptimize(cards);
    const CardSet a = SplitMasks(cards, MeldOrder::RunsFirst).deadWood;
    const CardSet b = SplitMasks(cards, MeldOrder::SetsFirst).deadWood;
    int points = PointsOf(a) + PointsOf(b);
    benchmark::DoNotOptimize(points);
    i = (i + 1) % kHands;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplitMasksBothPasses);

// The same evaluation through the vector-returning finders, for comparison.
void BM_VectorFindersBothPasses(benchmark::State& state) {
  const Hands& data = Data();
  size_t i = 0;
  for (auto _ : state) {
    CardMatrix matrix = BuildMatrix(data.hands[i]);
    AddCardToMatrix(matrix, data.deck[static_cast<size_t>(data.guess[i]) - 1]);
    // GetDeadWood is given only the matrix, so its result depends on what the finders left there.
    // Each order therefore starts from its own full copy: runs then sets on `a`, sets then runs on
    // `b`.
    CardMatrix a = matrix;
    CardMatrix b = matrix;
    auto runsA = GetRuns(a, kMeldThreshold);
    auto setsA = GetSet(a, kMeldThreshold);
    auto deadA = GetDeadWood(a);
    auto setsB = GetSet(b, kMeldThreshold);
    auto runsB = GetRuns(b, kMeldThreshold);
    auto deadB = GetDeadWood(b);
    int points = CaculateDeadwoodPoint(deadA, data.guess[i], data.hands[i], data.deck) +
                 CaculateDeadwoodPoint(deadB, data.guess[i], data.hands[i], data.deck);
    benchmark::DoNotOptimize(points);
    benchmark::DoNotOptimize(runsA);
    benchmark::DoNotOptimize(setsA);
    benchmark::DoNotOptimize(runsB);
    benchmark::DoNotOptimize(setsB);
    i = (i + 1) % kHands;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorFindersBothPasses);

}  // namespace
