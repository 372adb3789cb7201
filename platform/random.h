#pragma once
// The game's one random generator (a 64-bit Mersenne twister, whose sequence the language
// fixes). The draws below use their own arithmetic, so a seed gives the same numbers with any
// standard library. Seeded from the system at start; Seed() makes runs repeatable. One
// process-wide generator shared by every world, with no lock: main thread only.
#include <cstdint>

namespace ff {

class Random {
 public:
  /// Restarts the sequence; the same seed gives the same draws from here on.
  static void Seed(std::uint64_t seed);
  /// Uniform over [a, b): a to b - 1, without modulo bias. b <= a yields a (and draws nothing).
  static int Range(int a, int b);
  /// Uniform over [a, b], both ends included (either order of a and b).
  static float Range(float a, float b);
  /// Uniform over [0, 1], both ends included, in steps of 2^-24.
  static float Value();
  /// The raw 64-bit draw.
  static std::uint64_t Next();
};

}  // namespace ff
