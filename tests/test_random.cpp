#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "GameFixture.h"
#include "engine/Random.h"

// Seeded games and simulations are replayed from their seed, so the numbers a seed
// gives are fixed: a change to the generator, the mapping to a range or the shuffle
// shows here as a different list, not only as a changed distribution.
namespace {

class RandomTest : public ::testing::Test {
 protected:
  void TearDown() override { Random::SetSource(nullptr); }
};

TEST_F(RandomTest, ASeedGivesTheSameNumbersInEveryRange) {
  struct Draw {
    int min, maxExclusive, value;
  };
  // An empty or reversed range gives its minimum without drawing. The widest range's
  // draw here lies more than INT_MAX above its minimum, so the offset needs 64 bits.
  const Draw draws[] = {
      {0, 100, 99}, {0, 2, 0}, {-5, 47, 1}, {0, 52, 42}, {7, 7, 7}, {3, 1, 3}, {INT_MIN, INT_MAX, 43862601},
      {0, 100, 2}};
  Random::Seed(4);
  for (const Draw& d : draws)
    EXPECT_EQ(Random::Range(d.min, d.maxExclusive), d.value) << d.min << ".." << d.maxExclusive;
}

TEST_F(RandomTest, AScriptedSourceAnswersEveryDraw) {
  std::vector<std::pair<int, int>> asked;
  Random::SetSource([&](int lo, int hi) {
    asked.emplace_back(lo, hi);
    return lo + 1;
  });
  EXPECT_EQ(Random::Range(0, 100), 1);
  EXPECT_EQ(Random::Range(-5, 47), -4);
  EXPECT_EQ(Random::Range(7, 7), 7);  // empty: not asked
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 100}, {-5, 47}}));
}

class GoldenShuffleTest : public GameFixture {};

TEST_F(GoldenShuffleTest, AFixedSeedDealsThisStock) {
  ASSERT_EQ(gm()->ShufflePassCount, 16);
  Random::SetSource(nullptr);
  Random::Seed(20240611);
  gm()->CreateStock();
  std::vector<int> ids;
  for (const Card* c : gm()->faceDownCards) ids.push_back(c->ID);
  // Bottom card first, top of the stock last.
  const std::vector<int> expected = {15, 42, 48, 30, 34, 35, 1,  24, 11, 26, 21, 37, 5,  13, 36, 47, 51, 14,
                                     9,  8,  18, 41, 38, 20, 2,  46, 40, 7,  4,  45, 31, 43, 28, 19, 10, 3,
                                     25, 32, 39, 27, 49, 17, 44, 50, 23, 16, 22, 52, 12, 6,  33, 29};
  EXPECT_EQ(ids, expected);
  EXPECT_TRUE(gm()->faceUpCards.empty());
}

}  // namespace
