#include "host/synth.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// FNV-1a over the samples, low byte first.
uint64_t Fnv1a(const std::vector<int16_t>& pcm) {
  uint64_t h = 14695981039346656037ull;
  for (int16_t s : pcm) {
    const auto u = static_cast<uint16_t>(s);
    for (uint8_t byte : {static_cast<uint8_t>(u & 0xff), static_cast<uint8_t>(u >> 8)}) {
      h ^= byte;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Every start-up, and every build (gcc and clang, optimised or sanitized), makes these exact
// samples. The synthesis is plain float/double arithmetic (no contraction into FMA) over the C
// library's sin, exp, tanh and pow, so the samples only change with the sounds or with a C
// library that rounds those differently.
TEST(Synth, SoundsAreTheSameEveryStart) {
  struct Case {
    const char* name;
    size_t samples;
    uint64_t hash;
  } cases[] = {
      {"Merge Done", 24255, 0x1aee6791fcebda2dull},  {"trash", 13230, 0x56d3756072b4b84cull},
      {"click", 2205, 0x43670be4f3084e77ull},        {"put down", 6174, 0x4ba9723361dd4daaull},
      {"BuyFail", 14994, 0x5e6ca0e4f6886a56ull},     {"Start Game", 35280, 0x288e2d07a896c8c1ull},
      {"Block touch", 3969, 0x495e8f275fe1048eull},  {"get shield", 19845, 0x6aeef2d524565f35ull},
      {"Rush BGM", 661500, 0xe808be3cbe0d8359ull},
  };
  ASSERT_EQ(std::size(cases), SoundSpecs().size());
  for (const auto& c : cases) {
    const auto pcm = SynthesizeSound(c.name);
    char line[96];
    std::snprintf(line, sizeof line, "{\"%s\", %zu, 0x%016llxull}", c.name, pcm.size(),
                  static_cast<unsigned long long>(Fnv1a(pcm)));
    EXPECT_EQ(pcm.size(), c.samples) << "now " << line;
    EXPECT_EQ(Fnv1a(pcm), c.hash) << "now " << line;
  }
}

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
