/*
 * Turns fed pointer and key events into state that can be polled during a frame. BeginFrame clears
 * the down and up edges and the samples, the Feed functions set them, and the getters read them
 * until the next BeginFrame, so the calls must come in that order. The state belongs to the
 * current world, which must therefore be the same one when feeding and reading.
 */
#include "platform/input.h"

#include <array>
#include <cstring>

#include "platform/scene.h"

namespace ff::Input {
namespace {

constexpr int kMaxKeys = 16;
constexpr size_t kKeyLen = 16;

struct Key {
  char name[kKeyLen] = {};
  bool held = false, down = false, up = false;
};

struct State {
  bool held = false, down = false, up = false;
  bool known = false;
  Vector2 position{};
  Touch touch{};
  std::array<PointerSample, kMaxSamplesPerFrame> samples{};
  int sampleCount = 0;
  std::array<Key, kMaxKeys> keys{};
};

// The current world's state; outside any world, a detached one no world sees.
State& S() {
  if (ff::World* w = ff::World::Current()) return w->Service<State>();
  static State detached;
  return detached;
}

bool SameName(const char* a, std::string_view b) {
  // Names of 16 characters or more never match, as the buffer needs one place for the terminating
  // zero.
  return b.size() < kKeyLen && std::strlen(a) == b.size() && std::memcmp(a, b.data(), b.size()) == 0;
}

Key* FindKey(std::string_view name) {
  for (auto& k : S().keys)
    if (k.name[0] && SameName(k.name, name)) return &k;
  return nullptr;
}

// Returns null for an empty or overlong name, and when all 16 slots are busy, in which case the
// key press is dropped.
Key* FindOrAddKey(std::string_view name) {
  if (name.empty() || name.size() >= kKeyLen) return nullptr;
  if (Key* k = FindKey(name)) return k;
  // Reuse a slot that holds nothing this frame.
  for (auto& k : S().keys)
    if (!k.name[0] || (!k.held && !k.down && !k.up)) {
      k = Key{};
      std::memcpy(k.name, name.data(), name.size());
      return &k;
    }
  return nullptr;
}

void AddSample(PointerEventKind kind, Vector2 p) {
  State& s = S();
  // Neighbouring moves merge into the newest position, while a press or release between them keeps
  // them apart: Move, Move, Down, Move gives three samples.
  if (s.sampleCount > 0 && kind == PointerEventKind::Move &&
      s.samples[s.sampleCount - 1].kind == PointerEventKind::Move) {
    s.samples[s.sampleCount - 1].position = p;
    return;
  }
  if (s.sampleCount == kMaxSamplesPerFrame) {
    // Keep the latest state: the last slot carries the newest event.
    s.samples[kMaxSamplesPerFrame - 1] = {kind, p};
    return;
  }
  s.samples[s.sampleCount++] = {kind, p};
}

}  // namespace

void BeginFrame(float rawDeltaSeconds) {
  State& s = S();
  // Only the edges are cleared; held buttons and the position last across frames.
  s.down = s.up = false;
  s.sampleCount = 0;
  if (s.touch.active && rawDeltaSeconds > 0) s.touch.duration += rawDeltaSeconds;
  for (auto& k : s.keys) k.down = k.up = false;
}

void FeedPointerDown(Vector2 p) {
  State& s = S();
  // Both edges are then set in this frame, and the samples show the Up before the new Down.
  if (s.held) FeedPointerUp(s.position);  // a lost release: close the old touch first
  s.held = s.down = s.known = true;
  s.position = p;
  s.touch = {true, 0, p, p};
  AddSample(PointerEventKind::Down, p);
}

void FeedPointerMove(Vector2 p) {
  State& s = S();
  s.position = p;
  s.known = true;
  // Moves without a press update the pointer position but leave the last touch where it ended.
  if (s.held) s.touch.position = p;
  AddSample(PointerEventKind::Move, p);
}

void FeedPointerUp(Vector2 p) {
  State& s = S();
  // A release without a press is ignored, so it produces no up edge.
  if (!s.held) return;
  s.held = false;
  s.up = true;
  s.position = p;
  s.touch.position = p;
  s.touch.active = false;
  AddSample(PointerEventKind::Up, p);
}

void FeedKeyDown(std::string_view key) {
  if (Key* k = FindOrAddKey(key)) {
    // Repeated presses of a held key make no new down edge.
    if (!k->held) k->down = true;
    k->held = true;
  }
}

void FeedKeyUp(std::string_view key) {
  // A quick tap leaves down and up both set for the frame, so polling still sees it.
  if (Key* k = FindKey(key); k && k->held) {
    k->held = false;
    k->up = true;
  }
}

void Reset() { S() = State{}; }

bool GetPointerDown() { return S().down; }
bool GetPointer() { return S().held; }
bool GetPointerUp() { return S().up; }
Vector2 PointerPosition() { return S().position; }
bool PointerKnown() { return S().known; }

bool GetKeyDown(std::string_view key) {
  Key* k = FindKey(key);
  return k && k->down;
}
bool GetKey(std::string_view key) {
  Key* k = FindKey(key);
  return k && k->held;
}
bool GetKeyUp(std::string_view key) {
  Key* k = FindKey(key);
  return k && k->up;
}

const Touch& CurrentTouch() { return S().touch; }

int SampleCount() { return S().sampleCount; }
const PointerSample& Sample(int i) {
  State& s = S();
  if (i < 0 || i >= s.sampleCount) {
    // Static, so the returned reference stays valid for an index out of range.
    static const PointerSample none{PointerEventKind::Move, {}};
    return none;
  }
  return s.samples[i];
}

}  // namespace ff::Input
