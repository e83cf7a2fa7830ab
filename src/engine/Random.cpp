#include "engine/Random.h"

#include <chrono>

namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 e(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return e;
}
std::function<int(int, int)>& Source() {
  static std::function<int(int, int)> s;
  return s;
}
}  // namespace

namespace Random {
int Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  if (Source()) return Source()(min, maxExclusive);
  // Lemire-free simple rejection keeps the result exactly uniform.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = Engine()(); while (v >= limit);
  return min + static_cast<int>(v % span);
}
void Seed(uint64_t seed) { Engine().seed(seed); }
void SeedFromClock() { Engine().seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())); }
void SetSource(std::function<int(int, int)> source) { Source() = std::move(source); }
}  // namespace Random
