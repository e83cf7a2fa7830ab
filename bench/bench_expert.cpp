/*
 * Plays whole rounds with the same decision code in both seats and records how long each draw and
 * discard answer takes. PlayRound owns the cards and the turn order. At each decision ViewOf packs
 * the seat's view, Timed appends the duration to a shared Timings object, and the answer then
 * changes hand and pile. Samples build up over all iterations and become counters after the loop.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "cards/Card.h"
#include "opponent/Expert.h"

namespace {

// Observations from Expert-against-Expert rounds played on plain card lists:
// the deal, the first upcard, then draws and discards by the Expert's own answers
// until a declaration or the stock's floor. Each decision is timed on its own.
struct Timings {
  std::vector<double> micros;
};

Observation ViewOf(PlayTurn seat, PlayerState step, const std::vector<int32_t>& hand, const std::vector<int32_t>& pile,
                   const std::vector<PublicMove>& moves, int stock, bool canPass) {
  Observation o;
  o.seat = seat;
  o.step = step;
  o.hand = hand;
  std::sort(o.hand.begin(), o.hand.end());
  o.discardPile = pile;
  o.moves = moves;
  o.stockCount = stock;
  // Holds at every decision: both seats start with ten cards and each finished turn ends with ten,
  // so the seat not to move has ten.
  o.otherCardCount = 10;
  o.canPass = canPass;
  return o;
}

template <typename F>
auto Timed(Timings& t, F&& decide) {
  const auto start = std::chrono::steady_clock::now();
  auto answer = decide();
  t.micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  return answer;
}

void PlayRound(std::mt19937& rng, Timings& t) {
  std::vector<int32_t> stock;
  for (int32_t id = 1; id <= kCardCount; ++id) stock.push_back(id);
  std::shuffle(stock.begin(), stock.end(), rng);
  std::vector<int32_t> hands[2];
  for (int i = 0; i < 10; ++i)
    for (auto& h : hands) {
      h.push_back(stock.back());
      stock.pop_back();
    }
  std::vector<int32_t> pile{stock.back()};
  stock.pop_back();
  std::vector<PublicMove> moves;
  // One pass for each seat. A draw sets this to zero, so after two passes the third turn is told
  // it cannot pass.
  int passes = 2;
  // Taking the upcard leaves the stock unchanged, so the stock floor might never be reached; the
  // turn limit ends such rounds.
  for (int turn = 0; stock.size() > 2 && turn < 200; ++turn) {
    const int s = turn % 2;
    const PlayTurn seat = s == 0 ? PlayTurn::Player1 : PlayTurn::Player2;
    std::vector<int32_t>& hand = hands[s];
    const ExpertDrawDecision draw = Timed(t, [&] {
      return ExpertDecideDraw(
          ViewOf(seat, PlayerState::Drawing, hand, pile, moves, static_cast<int>(stock.size()), passes > 0));
    });
    const int32_t top = pile.empty() ? 0 : pile.back();
    if (draw.kind == ExpertDrawDecision::Pass) {
      moves.push_back({seat, PublicMove::Kind::Pass, 0, top});
      --passes;
      continue;
    }
    passes = 0;
    if (draw.kind == ExpertDrawDecision::Upcard) {
      hand.push_back(top);
      pile.pop_back();
      moves.push_back({seat, PublicMove::Kind::Upcard, top, top});
    } else {
      hand.push_back(stock.back());
      stock.pop_back();
      // The move list is shown to both seats, so a stock draw is logged as 0 and not by its ID.
      moves.push_back({seat, PublicMove::Kind::Stock, 0, top});
    }
    const ExpertDiscardDecision discard = Timed(t, [&] {
      return ExpertDecideDiscard(
          ViewOf(seat, PlayerState::Discarding, hand, pile, moves, static_cast<int>(stock.size()), false));
    });
    if (discard.kind != ExpertDiscardDecision::Discard) return;
    std::erase(hand, discard.cardId);
    // Taking the first upcard empties the pile; 0, which is no card's ID, then stands for its top.
    moves.push_back({seat, PublicMove::Kind::Discard, discard.cardId, pile.empty() ? 0 : pile.back()});
    pile.push_back(discard.cardId);
  }
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace

// One iteration: 20 rounds of decisions. The counters give the distribution of a
// single decision's time over every decision timed.
static void BM_ExpertDecision(benchmark::State& state) {
  std::mt19937 rng(18);
  Timings t;
  for (auto _ : state) {
    for (int r = 0; r < 20; ++r) PlayRound(rng, t);
  }
  state.counters["decisions"] = static_cast<double>(t.micros.size());
  state.counters["median_us"] = Percentile(t.micros, 0.5);
  state.counters["p99_us"] = Percentile(t.micros, 0.99);
  state.counters["max_us"] = Percentile(t.micros, 1.0);
}
// Fixed at 25 * 20 = 500 rounds, so the set of samples does not depend on how fast the machine is.
BENCHMARK(BM_ExpertDecision)->Unit(benchmark::kMillisecond)->Iterations(25);
