// Built only in the sanitize preset: proves its UBSan stops on an out-of-range float-to-integer
// conversion (money read from a save or grown past its type). GCC's -fsanitize=undefined leaves
// this check out, so the build has to ask for float-cast-overflow itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

volatile double g_value;  // volatile: the compiler cannot fold the conversion away

int64_t ToInt64() { return static_cast<int64_t>(g_value); }
int32_t ToInt32() { return static_cast<int32_t>(static_cast<float>(g_value)); }
uint32_t ToUint32() { return static_cast<uint32_t>(g_value); }

TEST(SanitizeBuildDeathTest, OutOfRangeFloatToIntegerConversionStopsTheRun) {
  struct Case {
    double value;
    int (*convert)();
  };
  const Case cases[] = {
      {1e30, [] { return static_cast<int>(ToInt64() != 0); }},
      {3e9, [] { return static_cast<int>(ToInt32() != 0); }},
      {-1.0, [] { return static_cast<int>(ToUint32() != 0); }},
      {std::nan(""), [] { return static_cast<int>(ToInt64() != 0); }},
  };
  for (const Case& c : cases) {
    g_value = c.value;
    EXPECT_DEATH(c.convert(), "is outside the range of representable values") << c.value;
  }
}

TEST(SanitizeBuildDeathTest, InRangeConversionsRunOn) {
  g_value = 9.2e18;
  EXPECT_EQ(ToInt64(), int64_t{9200000000000000000});
  g_value = -0.5;
  EXPECT_EQ(ToUint32(), 0u);  // truncates to 0, which fits
}

}  // namespace
