#include "host/synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace ff::host {
namespace {

TEST(Synth, EverySoundOfTheGameIsMade) {
  const char* names[] = {"Merge Done", "trash", "click", "put down", "BuyFail",
                         "Start Game", "Block touch", "get shield", "Rush BGM"};
  ASSERT_EQ(SoundSpecs().size(), std::size(names));
  for (const char* n : names) {
    auto pcm = SynthesizeSound(n);
    ASSERT_FALSE(pcm.empty()) << n;
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << n << " is near silent";
    EXPECT_LT(peak, 32767) << n << " clips";
    // Effects are short; they start and end at rest so they never click.
    EXPECT_LT(std::abs(pcm.front()), 200) << n;
    EXPECT_LT(std::abs(pcm.back()), 200) << n;
  }
  EXPECT_LT(SynthesizeSound("click").size(), static_cast<size_t>(kSynthRate / 10));
  EXPECT_TRUE(SynthesizeSound("no such sound").empty());
}

TEST(Synth, OnlyTheMusicLoopsAndItIsLong) {
  for (const auto& s : SoundSpecs()) EXPECT_EQ(s.loop, s.name == "Rush BGM") << s.name;
  EXPECT_GT(SynthesizeSound("Rush BGM").size(), static_cast<size_t>(kSynthRate * 5));
}

TEST(Synth, SoundsAreTheSameEveryStart) { EXPECT_EQ(SynthesizeSound("trash"), SynthesizeSound("trash")); }

TEST(Synth, WavHeaderDescribesMono16BitPcm) {
  std::vector<int16_t> pcm = {0, 1000, -1000, 32767};
  auto w = MakeWav(pcm, 22050);
  ASSERT_EQ(w.size(), 44u + 8u);
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &w[at], 4); return v; };
  auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &w[at], 2); return v; };
  EXPECT_EQ(std::memcmp(&w[0], "RIFF", 4), 0);
  EXPECT_EQ(u32(4), 36u + 8u);
  EXPECT_EQ(std::memcmp(&w[8], "WAVEfmt ", 8), 0);
  EXPECT_EQ(u16(20), 1);   // PCM
  EXPECT_EQ(u16(22), 1);   // mono
  EXPECT_EQ(u32(24), 22050u);
  EXPECT_EQ(u32(28), 44100u);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(std::memcmp(&w[36], "data", 4), 0);
  EXPECT_EQ(u32(40), 8u);
  EXPECT_EQ(static_cast<int16_t>(u16(46)), 1000);
}

}  // namespace
}  // namespace ff::host
