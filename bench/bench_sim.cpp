/*
 * Measures the speed of complete simulated rounds for several pairs of difficulties, and
 * separately the cost of bare random draws.
 */
#include <benchmark/benchmark.h>

#include "engine/Random.h"
#include "sim/Simulator.h"

// Whole rounds through the real table, with the card check after every event.
static void BM_SimulatedRound(benchmark::State& state) {
  const auto p1 = static_cast<AiDifficult>(state.range(0));
  const auto p2 = static_cast<AiDifficult>(state.range(1));
  uint64_t seed = 1;
  int64_t rounds = 0;
  for (auto _ : state) {
    SimConfig config;
    config.count = 50;
    config.p1 = p1;
    config.p2 = p2;
    // Each iteration gets a new seed, but the sequence 1, 2, 3 restarts with each run, so runs
    // stay comparable.
    config.seed = seed++;
    SimResult r = RunSimulation(config);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    // Adds the rounds reported as played, so the rate does not rest on config.count.
    rounds += r.rounds;
  }
  state.SetItemsProcessed(rounds);
  state.counters["rounds/s"] = benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatedRound)->Args({0, 0})->Args({1, 2})->Args({2, 2})->Unit(benchmark::kMillisecond);

// The shuffle's draws: one pass of 52 percentages.
static void BM_RandomPercentByCall(benchmark::State& state) {
  Random::SetSource(nullptr);
  Random::Seed(4);
  int sum = 0;
  for (auto _ : state)
    for (int i = 0; i < 52; ++i) sum += Random::Range(0, 100);
  benchmark::DoNotOptimize(sum);
  // Counted per draw: ten passes are 520 items.
  state.SetItemsProcessed(state.iterations() * 52);
}
BENCHMARK(BM_RandomPercentByCall);
