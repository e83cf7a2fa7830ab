#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/Random.h"

// Seeded games are replayed from their seed, so the generator's numbers are
// fixed: the standard 64-bit Mersenne Twister with a plain rejection step.
namespace {
int Reference(std::mt19937_64& e, int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = e();
  while (v >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(v % span));
}

const std::pair<int, int> kRanges[] = {{0, 100}, {0, 2}, {-5, 47},           {0, 52},
                                       {7, 7},   {3, 1}, {INT_MIN, INT_MAX}, {0, 100}};

class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override { Random::SetSource(nullptr); }
};
}  // namespace

TEST_F(RandomTest, RangeGivesTheStandardTwistersNumbersForASeed) {
  for (uint64_t seed : {0ull, 4ull, 11ull, 0xFFFFFFFFFFFFFFFFull}) {
    Random::Seed(seed);
    std::mt19937_64 e(seed);
    // Several times the generator's state, so that it is refilled many times.
    for (int i = 0; i < 4000; ++i) {
      auto [lo, hi] = kRanges[static_cast<size_t>(i) % std::size(kRanges)];
      ASSERT_EQ(Random::Range(lo, hi), Reference(e, lo, hi)) << "seed " << seed << ", draw " << i;
    }
  }
}

TEST_F(RandomTest, FillGivesWhatAsManyRangeCallsWouldInTheirOrder) {
  for (auto [lo, hi] : kRanges) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{52}, size_t{700}}) {
      Random::Seed(31);
      std::vector<int> filled(count + 1, INT_MIN + 1);
      Random::Fill(lo, hi, filled.data(), count);
      int after = Random::Range(0, 1000);
      Random::Seed(31);
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(filled[i], Random::Range(lo, hi)) << lo << ".." << hi << " #" << i;
      EXPECT_EQ(after, Random::Range(0, 1000)) << "the next draw after " << count;
      EXPECT_EQ(filled[count], INT_MIN + 1) << "wrote past the end";
    }
  }
}

TEST_F(RandomTest, FillAsksAScriptedSourceOncePerNumber) {
  std::vector<std::pair<int, int>> asked;
  Random::SetSource([&](int lo, int hi) {
    asked.emplace_back(lo, hi);
    return static_cast<int>(asked.size());
  });
  int out[3] = {};
  Random::Fill(0, 100, out, 3);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 100}, {0, 100}, {0, 100}}));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
}
