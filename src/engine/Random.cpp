#include "engine/Random.h"

#include <chrono>
#include <random>

namespace {
uint64_t ClockSeed() { return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()); }

struct Generator {
  std::mt19937_64 engine{ClockSeed()};
  std::function<int(int, int)> source;
};

Generator& Gen() {
  static Generator g;
  return g;
}
}  // namespace

namespace Random {
int Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  Generator& g = Gen();
  if (g.source) return g.source(min, maxExclusive);
  // Simple rejection keeps the result exactly uniform: draws at or above the
  // largest multiple of the span are thrown away. Seeded games replay from
  // their seed, so this mapping must not change.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = g.engine();
  while (v >= limit);
  // In 64 bits: with a span wider than INT_MAX the offset alone does not fit an int.
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(v % span));
}

void Seed(uint64_t seed) { Gen().engine.seed(seed); }
void SeedFromClock() { Gen().engine.seed(ClockSeed()); }
void SetSource(std::function<int(int, int)> source) { Gen().source = std::move(source); }
}  // namespace Random
