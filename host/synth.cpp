#include "host/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ff::host {
namespace {

constexpr double kTau = 2 * std::numbers::pi;
constexpr SoundSpec kSpecs[] = {
    {"Merge Done", false}, {"trash", false},       {"click", false},      {"put down", false},
    {"BuyFail", false},    {"Start Game", false},  {"Block touch", false}, {"get shield", false},
    {"Rush BGM", true},    {"Buy", false},         {"Sell", false},       {"Claim", false},
    {"Unlock Fanfare", false}, {"Win", false},     {"Lose", false},       {"Ship Explode", false},
    {"Popup Open", false}, {"Popup Close", false}, {"Gem", false},        {"Merge BGM", true},
};

// A float mix buffer, converted to 16-bit at the end with a soft limit.
struct Buf {
  std::vector<float> s;
  explicit Buf(double seconds) : s(static_cast<size_t>(seconds * kSynthRate), 0.f) {}
  size_t At(double t) const { return std::min(s.size(), static_cast<size_t>(std::max(0.0, t) * kSynthRate)); }
};

// Deterministic noise so every start-up makes the same sounds.
struct Noise {
  uint32_t state = 0x12345678u;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.f;
  }
};

// Attack then exponential decay, forced to zero over the last 5 ms so nothing clicks.
double Env(double t, double len, double attack, double decay) {
  if (t < 0 || t >= len) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double d = std::exp(-t / decay);
  double tail = std::min(1.0, (len - t) / 0.005);
  return a * d * tail;
}

// A tone with a frequency glide from f0 to f1 and a few harmonics.
void Tone(Buf& b, double start, double len, double f0, double f1, double amp, double attack, double decay,
          std::initializer_list<double> harmonics = {1.0}) {
  double phase = 0;
  size_t i0 = b.At(start), i1 = b.At(start + len);
  for (size_t i = i0; i < i1; ++i) {
    double t = static_cast<double>(i - i0) / kSynthRate;
    double f = f0 + (f1 - f0) * (t / len);
    phase += kTau * f / kSynthRate;
    double v = 0;
    int h = 1;
    for (double w : harmonics) v += w * std::sin(phase * h++);
    b.s[i] += static_cast<float>(amp * Env(t, len, attack, decay) * v);
  }
}

// Square-ish tone (odd harmonics) for the buzzy refusal.
void Buzz(Buf& b, double start, double len, double f0, double f1, double amp) {
  Tone(b, start, len, f0, f1, amp, 0.004, len * 0.8, {1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14});
}

// Noise through a one-pole low-pass whose cut-off glides from c0 to c1 (0..1).
void NoiseBurst(Buf& b, double start, double len, double c0, double c1, double amp, double decay) {
  Noise n;
  float lp = 0;
  size_t i0 = b.At(start), i1 = b.At(start + len);
  for (size_t i = i0; i < i1; ++i) {
    double t = static_cast<double>(i - i0) / kSynthRate;
    float c = static_cast<float>(c0 + (c1 - c0) * (t / len));
    lp += c * (n.Next() - lp);
    b.s[i] += static_cast<float>(amp * Env(t, len, 0.002, decay)) * lp;
  }
}

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

Buf MergeDone() {  // bright rising arpeggio: C5 E5 G5 C6
  Buf b(0.55);
  const int notes[] = {3, 7, 10, 15};
  for (int k = 0; k < 4; ++k)
    Tone(b, 0.06 * k, 0.55 - 0.06 * k, Note(notes[k]), Note(notes[k]), 0.22, 0.004, 0.16, {1.0, 0.4, 0.15});
  return b;
}
Buf Trash() {  // crumple: falling noise with a low knock
  Buf b(0.3);
  NoiseBurst(b, 0, 0.3, 0.6, 0.05, 0.8, 0.09);
  Tone(b, 0, 0.12, 140, 70, 0.35, 0.002, 0.04);
  return b;
}
Buf Click() {  // short high tick
  Buf b(0.05);
  Tone(b, 0, 0.05, 2200, 1800, 0.35, 0.0005, 0.008, {1.0, 0.3});
  return b;
}
Buf PutDown() {  // soft thud
  Buf b(0.14);
  Tone(b, 0, 0.14, 190, 85, 0.6, 0.002, 0.045, {1.0, 0.25});
  NoiseBurst(b, 0, 0.03, 0.3, 0.1, 0.2, 0.01);
  return b;
}
Buf BuyFail() {  // two falling buzzes
  Buf b(0.34);
  Buzz(b, 0.0, 0.14, 220, 200, 0.3);
  Buzz(b, 0.17, 0.17, 180, 150, 0.3);
  return b;
}
Buf StartGame() {  // upward sweep into a major chord
  Buf b(0.8);
  Tone(b, 0, 0.3, 220, 880, 0.25, 0.01, 0.5, {1.0, 0.3});
  for (int n : {3, 7, 10})
    Tone(b, 0.25, 0.55, Note(n), Note(n), 0.16, 0.01, 0.25, {1.0, 0.35, 0.1});
  return b;
}
Buf BlockTouch() {  // dull hit
  Buf b(0.09);
  NoiseBurst(b, 0, 0.09, 0.5, 0.15, 0.5, 0.02);
  Tone(b, 0, 0.09, 320, 200, 0.3, 0.001, 0.025);
  return b;
}
Buf GetShield() {  // shimmering rise with vibrato
  Buf b(0.45);
  double phase = 0;
  for (size_t i = 0; i < b.s.size(); ++i) {
    double t = static_cast<double>(i) / kSynthRate;
    double f = 600 + 900 * (t / 0.45) + 25 * std::sin(kTau * 18 * t);
    phase += kTau * f / kSynthRate;
    double v = std::sin(phase) + 0.3 * std::sin(2 * phase);
    b.s[i] += static_cast<float>(0.22 * Env(t, 0.45, 0.03, 0.25) * v);
  }
  return b;
}

// Eight bars at 128 bpm: a bass line and an arpeggio. Every note ends inside the loop, so the
// end joins the start without a click.
Buf RushBgm() {
  constexpr double beat = 60.0 / 128.0;
  constexpr int bars = 8;
  Buf b(bars * 4 * beat);
  const int roots[] = {-12, -12, -16, -14, -12, -12, -19, -17};  // A2 minor-ish progression
  for (int bar = 0; bar < bars; ++bar) {
    int root = roots[bar];
    for (int q = 0; q < 4; ++q) {  // bass on every beat, octave on the off-beat
      double t0 = (bar * 4 + q) * beat;
      Tone(b, t0, beat * 0.48, Note(root - 12), Note(root - 12), 0.28, 0.004, 0.12, {1.0, 0.5, 0.2});
      Tone(b, t0 + beat * 0.5, beat * 0.45, Note(root), Note(root), 0.16, 0.004, 0.08, {1.0, 0.4});
    }
    const int arp[] = {0, 3, 7, 12, 7, 3, 0, 3};  // eighth-note arpeggio
    for (int e = 0; e < 8; ++e) {
      double t0 = (bar * 4) * beat + e * beat * 0.5;
      Tone(b, t0, beat * 0.45, Note(root + 12 + arp[e]), Note(root + 12 + arp[e]), 0.08, 0.003, 0.07,
           {1.0, 0.25, 0.1});
    }
    for (int q = 1; q < 4; q += 2)  // snare-ish noise on 2 and 4
      NoiseBurst(b, (bar * 4 + q) * beat, beat * 0.3, 0.7, 0.3, 0.18, 0.04);
  }
  return b;
}

Buf Buy() {  // coin: two quick bell notes, B5 then E6
  Buf b(0.32);
  Tone(b, 0.0, 0.1, Note(14), Note(14), 0.2, 0.002, 0.05, {1.0, 0.0, 0.3, 0.0, 0.12});
  Tone(b, 0.07, 0.25, Note(19), Note(19), 0.24, 0.002, 0.09, {1.0, 0.0, 0.3, 0.0, 0.12});
  return b;
}
Buf Sell() {  // a swish then a falling pair of soft notes, E5 to A4: money coming back
  Buf b(0.36);
  NoiseBurst(b, 0, 0.1, 0.15, 0.5, 0.25, 0.04);
  Tone(b, 0.05, 0.13, Note(7), Note(7), 0.22, 0.003, 0.06, {1.0, 0.5, 0.1});
  Tone(b, 0.15, 0.21, Note(0), Note(0), 0.24, 0.003, 0.08, {1.0, 0.5, 0.1});
  return b;
}
Buf Claim() {  // three rising notes, G4 C5 E5, the last one held
  Buf b(0.5);
  const int notes[] = {-2, 3, 7};
  for (int k = 0; k < 3; ++k) {
    const double t0 = 0.07 * k, len = k == 2 ? 0.36 : 0.12;
    Tone(b, t0, len, Note(notes[k]), Note(notes[k]), 0.22, 0.004, k == 2 ? 0.14 : 0.06, {1.0, 0.2, 0.25});
  }
  return b;
}
// Brass-like: rich harmonics and a slow attack, so it reads as a horn call, not a chime.
void Horn(Buf& b, double start, double len, int note, double amp) {
  Tone(b, start, len, Note(note), Note(note), amp, 0.025, len * 0.9, {1.0, 0.6, 0.45, 0.3, 0.2, 0.1});
}
Buf UnlockFanfare() {  // C5 C5 G5, then a held C major chord
  Buf b(1.2);
  Horn(b, 0.0, 0.12, 3, 0.16);
  Horn(b, 0.14, 0.12, 3, 0.16);
  Horn(b, 0.28, 0.2, 10, 0.16);
  for (int n : {3, 7, 10, 15}) Horn(b, 0.5, 0.7, n, 0.09);
  return b;
}
Buf Win() {  // quick major run up to a bright held third: C5 E5 G5 C6 E6
  Buf b(1.0);
  const int notes[] = {3, 7, 10, 15, 19};
  for (int k = 0; k < 5; ++k) {
    const double t0 = 0.08 * k;
    Tone(b, t0, 1.0 - t0, Note(notes[k]), Note(notes[k]), 0.14, 0.006, k == 4 ? 0.35 : 0.2, {1.0, 0.5, 0.2, 0.1});
  }
  return b;
}
Buf Lose() {  // slow falling minor line, G4 Eb4 C4, soft sine with a sag at the end
  Buf b(1.1);
  Tone(b, 0.0, 0.3, Note(-2), Note(-2), 0.24, 0.02, 0.2, {1.0, 0.15});
  Tone(b, 0.28, 0.3, Note(-6), Note(-6), 0.24, 0.02, 0.2, {1.0, 0.15});
  Tone(b, 0.56, 0.54, Note(-9), Note(-10), 0.26, 0.02, 0.3, {1.0, 0.15});
  return b;
}
Buf ShipExplode() {  // a wide noise blast closing down, over a falling boom
  Buf b(0.9);
  NoiseBurst(b, 0, 0.9, 0.8, 0.02, 0.9, 0.22);
  Tone(b, 0, 0.7, 110, 32, 0.6, 0.003, 0.25, {1.0, 0.4});
  return b;
}
Buf PopupOpen() {  // a short soft sweep upward
  Buf b(0.13);
  Tone(b, 0, 0.13, 480, 960, 0.26, 0.01, 0.07, {1.0, 0.2});
  return b;
}
Buf PopupClose() {  // the same sweep downward, a little lower
  Buf b(0.13);
  Tone(b, 0, 0.13, 820, 400, 0.26, 0.008, 0.06, {1.0, 0.2});
  return b;
}
Buf Gem() {  // a glassy sparkle: high notes E6 B6 E7 with a wobble
  Buf b(0.45);
  const int notes[] = {19, 26, 31};
  for (int k = 0; k < 3; ++k)
    Tone(b, 0.05 * k, 0.45 - 0.05 * k, Note(notes[k]), Note(notes[k]) * 1.004, 0.12, 0.001, 0.08,
         {1.0, 0.0, 0.0, 0.2});
  return b;
}

// Eight slow bars at 72 bpm: soft held chords and a sparse arpeggio, no drums, for the calm of
// building the fleet. Every note ends inside the loop, so the end joins the start without a click.
Buf MergeBgm() {
  constexpr double beat = 60.0 / 72.0;
  constexpr int bars = 8;
  Buf b(bars * 4 * beat);
  const int roots[] = {-9, -12, -16, -14, -9, -12, -16, -14};  // C, Am, F, G
  const int third[] = {4, 3, 4, 4, 4, 3, 4, 4};
  for (int bar = 0; bar < bars; ++bar) {
    const double t0 = bar * 4 * beat;
    const int root = roots[bar];
    Tone(b, t0, 4 * beat * 0.96, Note(root - 12), Note(root - 12), 0.16, 0.2, 2.5, {1.0, 0.3});
    for (int n : {0, third[bar], 7})  // the pad: slow in, slow out
      Tone(b, t0, 4 * beat * 0.96, Note(root + n), Note(root + n), 0.05, 0.6, 3.0, {1.0, 0.15});
    const int arp[] = {0, 7, 12, third[bar] + 12, 7, 12, 19, 12};
    for (int e = 0; e < 8; ++e)
      Tone(b, t0 + e * beat * 0.5, beat * (e == 7 ? 0.45 : 0.9), Note(root + 12 + arp[e]), Note(root + 12 + arp[e]), 0.06, 0.01,
           0.3, {1.0, 0.1});
  }
  return b;
}

std::vector<int16_t> ToPcm(const Buf& b) {
  std::vector<int16_t> out(b.s.size());
  for (size_t i = 0; i < b.s.size(); ++i) {
    double v = std::tanh(static_cast<double>(b.s[i]) * 1.1);  // soft limit, never clips
    out[i] = static_cast<int16_t>(std::lround(v * 30000.0));
  }
  return out;
}

}  // namespace

std::span<const SoundSpec> SoundSpecs() { return kSpecs; }

std::vector<int16_t> SynthesizeSound(std::string_view name) {
  if (name == "Merge Done") return ToPcm(MergeDone());
  if (name == "trash") return ToPcm(Trash());
  if (name == "click") return ToPcm(Click());
  if (name == "put down") return ToPcm(PutDown());
  if (name == "BuyFail") return ToPcm(BuyFail());
  if (name == "Start Game") return ToPcm(StartGame());
  if (name == "Block touch") return ToPcm(BlockTouch());
  if (name == "get shield") return ToPcm(GetShield());
  if (name == "Rush BGM") return ToPcm(RushBgm());
  if (name == "Buy") return ToPcm(Buy());
  if (name == "Sell") return ToPcm(Sell());
  if (name == "Claim") return ToPcm(Claim());
  if (name == "Unlock Fanfare") return ToPcm(UnlockFanfare());
  if (name == "Win") return ToPcm(Win());
  if (name == "Lose") return ToPcm(Lose());
  if (name == "Ship Explode") return ToPcm(ShipExplode());
  if (name == "Popup Open") return ToPcm(PopupOpen());
  if (name == "Popup Close") return ToPcm(PopupClose());
  if (name == "Gem") return ToPcm(Gem());
  if (name == "Merge BGM") return ToPcm(MergeBgm());
  return {};
}

std::vector<uint8_t> MakeWav(std::span<const int16_t> pcm, int rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  std::vector<uint8_t> w(44 + dataBytes);
  size_t at = 0;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w[at++] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto u16 = [&](uint16_t v) {
    w[at++] = static_cast<uint8_t>(v);
    w[at++] = static_cast<uint8_t>(v >> 8);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w[at++] = static_cast<uint8_t>(t[i]);
  };
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
  return w;
}

}  // namespace ff::host
