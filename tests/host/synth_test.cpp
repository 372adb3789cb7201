#include "host/synth.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>
#include <algorithm>
#include <cmath>

namespace ff::host {
namespace {

TEST(Synth, EverySoundOfTheGameIsMade) {
  const char* names[] = {"Merge Done", "trash",        "click", "put down",    "BuyFail",    "Start Game",
                         "Block touch", "get shield",  "Rush BGM", "Buy",       "Sell",       "Claim",
                         "Unlock Fanfare", "Win",      "Lose",     "Ship Explode", "Popup Open", "Popup Close",
                         "Gem",         "Merge BGM"};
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
  for (const auto& s : SoundSpecs()) EXPECT_EQ(s.loop, s.name == "Rush BGM" || s.name == "Merge BGM") << s.name;
  for (const char* music : {"Rush BGM", "Merge BGM"}) {
    const auto pcm = SynthesizeSound(music);
    EXPECT_GT(pcm.size(), static_cast<size_t>(kSynthRate * 5)) << music;
    // The loop's seam: the last samples run into the first without a step.
    ASSERT_FALSE(pcm.empty()) << music;
    EXPECT_LT(std::abs(pcm.back() - pcm.front()), 200) << music;
  }
}

// Effects are short: a player hears each one end before the next action.
TEST(Synth, EffectsLastUnderOneAndAHalfSeconds) {
  for (const auto& s : SoundSpecs()) {
    if (s.loop) continue;
    EXPECT_LT(SynthesizeSound(s.name).size(), static_cast<size_t>(kSynthRate * 1.5)) << s.name;
  }
}

// The waveform's zero crossings per second (how high it sounds) and where its energy peaks
// (how its envelope goes): two effects alike in both sound alike to a player.
struct Character {
  double crossingsPerSecond;
  double peakAt;  // seconds from the start to the loudest 10 ms
  double seconds;
};
Character CharacterOf(const std::vector<int16_t>& pcm) {
  Character c{};
  size_t crossings = 0;
  for (size_t i = 1; i < pcm.size(); ++i) crossings += (pcm[i - 1] < 0) != (pcm[i] < 0);
  c.seconds = static_cast<double>(pcm.size()) / kSynthRate;
  c.crossingsPerSecond = static_cast<double>(crossings) / c.seconds;
  const size_t window = kSynthRate / 100;
  double best = -1;
  for (size_t at = 0; at + window <= pcm.size(); at += window) {
    double e = 0;
    for (size_t i = at; i < at + window; ++i) e += static_cast<double>(pcm[i]) * pcm[i];
    if (e > best) {
      best = e;
      c.peakAt = static_cast<double>(at) / kSynthRate;
    }
  }
  return c;
}

TEST(Synth, EveryEffectSoundsUnlikeEveryOther) {
  std::vector<std::pair<std::string_view, Character>> effects;
  for (const auto& s : SoundSpecs())
    if (!s.loop) effects.emplace_back(s.name, CharacterOf(SynthesizeSound(s.name)));
  for (size_t i = 0; i < effects.size(); ++i)
    for (size_t j = i + 1; j < effects.size(); ++j) {
      const Character& a = effects[i].second;
      const Character& b = effects[j].second;
      const double pitch = std::abs(a.crossingsPerSecond - b.crossingsPerSecond) /
                           std::max(a.crossingsPerSecond, b.crossingsPerSecond);
      const double length = std::abs(a.seconds - b.seconds) / std::max(a.seconds, b.seconds);
      const double peak = std::abs(a.peakAt - b.peakAt);
      EXPECT_TRUE(pitch > 0.15 || length > 0.2 || peak > 0.05)
          << effects[i].first << " and " << effects[j].first << " are alike: pitch " << pitch << ", length "
          << length << ", peak " << peak;
    }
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
      {"Buy", 14112, 0x45561301d79c2160ull},
      {"Sell", 15876, 0xe7f6b9783e32d368ull},
      {"Claim", 22050, 0x1e32e1e16661458full},
      {"Unlock Fanfare", 52920, 0xccbc3fdaa6d0999full},
      {"Win", 44100, 0x9056f9cc620ba9adull},
      {"Lose", 48510, 0x49a4f1e5698d6424ull},
      {"Ship Explode", 39690, 0x4f100129253f1872ull},
      {"Popup Open", 5733, 0xf78277515e6040baull},
      {"Popup Close", 5733, 0x7768f26024002c98ull},
      {"Gem", 19845, 0x60a80431f6a1c279ull},
      {"Merge BGM", 1176000, 0x6c1f37d9442a0681ull},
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
