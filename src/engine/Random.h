#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// One injectable source of uniform integers in [min, maxExclusive).
namespace Random {
int Range(int min, int maxExclusive);
// The same numbers, in the same order, as `count` calls of Range(min, maxExclusive).
void Fill(int min, int maxExclusive, int* out, size_t count);
void Seed(uint64_t seed);
void SeedFromClock();
// Replaces the source (tests script it); nullptr restores the seeded generator.
void SetSource(std::function<int(int, int)> source);
}  // namespace Random
