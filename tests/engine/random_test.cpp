/*
 * Each test seeds the shared static generator before it draws, so its result does not depend on
 * what ran earlier. The first tests check the rules of integer ranges, with the end left out, and
 * their evenness; the float test allows both ends. The last two hold the generator to repeatable
 * output and pin exact numbers, so a change in how draws are made shows up there.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

namespace ff {
namespace {

TEST(RandomTest, EmptyOrReversedRangeYieldsItsStart) {
  Random::Seed(1);
  // A reversed range gives its first argument, so {9, 3} yields 9. In the last pair b - a
  // overflows an int, so the order has to be checked before any int subtraction.
  for (auto [a, b] : {std::pair{0, 0}, {5, 5}, {-7, -7}, {9, 3}, {INT_MAX, INT_MIN}}) {
    EXPECT_EQ(Random::Range(a, b), a) << a << " " << b;
  }
}

TEST(RandomTest, IntegerDrawsStayInsideAndReachEveryValue) {
  Random::Seed(2);
  struct Case {
    int a, b;
  } cases[] = {{0, 1}, {0, 2}, {-3, 3}, {10, 17}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
  for (const Case& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.a, c.b);
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
      ++seen[v];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.b - c.a)) << c.a << " " << c.b;
  }
  // This span is 2^32 - 1 values wide, more than an int can hold.
  for (int i = 0; i < 10000; ++i) {
    int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, IntegerDrawsAreEvenlySpread) {
  Random::Seed(3);
  constexpr int kBins = 6;
  constexpr int kDraws = 60000;
  int counts[kBins] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[Random::Range(0, kBins)];
  // Each bin expects 10000 and may be off by 500, over five standard deviations (about 91).
  for (int n : counts) EXPECT_NEAR(n, kDraws / kBins, kDraws / kBins / 20);
}

TEST(RandomTest, FloatDrawsStayInsideBothEnds) {
  Random::Seed(4);
  struct Case {
    float a, b;
  } cases[] = {{0.f, 1.f}, {-2.5f, 2.5f}, {3.f, 1.f}, {1e-7f, 1e30f}, {-1e8f, 7.f}, {2.f, 2.f}};
  for (const Case& c : cases) {
    float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    for (int i = 0; i < 5000; ++i) {
      float v = Random::Range(c.a, c.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
  float lowest = 1.f, highest = 0.f;
  for (int i = 0; i < 100000; ++i) {
    float v = Random::Value();
    ASSERT_GE(v, 0.f);
    ASSERT_LE(v, 1.f);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
}

TEST(RandomTest, SameSeedSameSequence) {
  auto draw = [](std::uint64_t seed) {
    Random::Seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
      // Mixing the three kinds of draw also covers how they follow each other on one stream.
      out.push_back(Random::Range(0, 1000));
      out.push_back(Random::Value());
      out.push_back(Random::Range(-5.f, 5.f));
    }
    return out;
  };
  EXPECT_EQ(draw(77), draw(77));
  EXPECT_NE(draw(77), draw(78));
}

TEST(RandomTest, SequenceIsFixedAcrossPlatforms) {
  // The generator is the standard's 64-bit Mersenne twister: its 10000th output from the
  // default seed is fixed by the language.
  Random::Seed(std::mt19937_64::default_seed);
  for (int i = 0; i < 9999; ++i) Random::Next();
  EXPECT_EQ(Random::Next(), 9981545732273789042ull);
  // The draws on top of it are our own arithmetic (checked against a separate implementation).
  Random::Seed(2026);
  std::vector<int> draws;
  for (int i = 0; i < 10; ++i) draws.push_back(Random::Range(0, 100));
  // Even an equally uniform way of mapping generator output to a range would break this list.
  EXPECT_EQ(draws, (std::vector<int>{31, 65, 48, 75, 25, 69, 29, 92, 76, 5}));
}

}  // namespace
}  // namespace ff
