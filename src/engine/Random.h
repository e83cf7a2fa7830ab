#pragma once
#include <cstdint>
#include <functional>

// One injectable source of uniform integers in [min, maxExclusive).
namespace Random {
int Range(int min, int maxExclusive);
void Seed(uint64_t seed);
void SeedFromClock();
// Replaces the source (tests script it); nullptr restores the seeded generator.
void SetSource(std::function<int(int, int)> source);
}  // namespace Random
