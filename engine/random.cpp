/*
 * Produces uniform random numbers from one 64-bit Mersenne Twister shared by the whole process, so
 * every draw advances the same sequence and Seed affects all later results. Bounded draws go
 * through Below, which may take more than one Next.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

namespace ff {
namespace {

std::mt19937_64& Generator() {
  static std::mt19937_64 generator{
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(std::random_device{}()) << 32)};
  return generator;
}

// Uniform over [0, span), span > 0, without modulo bias (Lemire's multiply-and-reject).
std::uint64_t Below(std::uint64_t span) {
  unsigned __int128 m = static_cast<unsigned __int128>(Random::Next()) * span;
  auto low = static_cast<std::uint64_t>(m);
  if (low < span) {
    // This equals 2^64 mod span; smaller lows are redrawn so that each result is equally likely.
    // With 8-bit words and span 10 it would be 246 % 10 = 6.
    std::uint64_t threshold = (0 - span) % span;
    while (low < threshold) {
      m = static_cast<unsigned __int128>(Random::Next()) * span;
      low = static_cast<std::uint64_t>(m);
    }
  }
  return static_cast<std::uint64_t>(m >> 64);
}

}  // namespace

void Random::Seed(std::uint64_t seed) { Generator().seed(seed); }

std::uint64_t Random::Next() { return Generator()(); }

// Half-open: Range(2, 5) gives 2, 3 or 4. Widening to 64 bits keeps b - a from overflowing.
int Random::Range(int a, int b) {
  if (b <= a) return a;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(Below(span)));
}

// Both 0 and 1 can come up, hence kSteps + 1 outcomes.
float Random::Value() {
  constexpr std::uint64_t kSteps = std::uint64_t{1} << 24;  // exact in a float
  return static_cast<float>(Below(kSteps + 1)) / static_cast<float>(kSteps);
}

float Random::Range(float a, float b) {
  float lo = a < b ? a : b;
  float hi = a < b ? b : a;
  float v = a + (b - a) * Value();
  // Rounding of (b - a) must not carry the result past either end.
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace ff
