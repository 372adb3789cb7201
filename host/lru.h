#pragma once
// A fixed-capacity least-recently-used table for the host's caches (text labels, baked sprites).
// Entries live in one vector and are chained by index: finding, inserting and evicting never
// allocate once the table is built. The caller hashes its key and compares entries itself.
#include <cstdint>
#include <vector>

namespace ff::host {

template <class Entry>
class LruTable {
 public:
  explicit LruTable(size_t capacity) : slots_(capacity < 1 ? 1 : capacity) {
    size_t nb = 1;
    while (nb < slots_.size() * 2) nb <<= 1;
    buckets_.assign(nb, -1);
    free_.reserve(slots_.size());
    for (int i = static_cast<int>(slots_.size()) - 1; i >= 0; --i) free_.push_back(i);
  }

  // The entry with this hash for which same(entry) holds, made most recent; nullptr if none.
  template <class Same>
  Entry* Find(uint64_t hash, Same same) {
    for (int i = buckets_[hash & (buckets_.size() - 1)]; i >= 0; i = slots_[i].chain) {
      Slot& s = slots_[i];
      if (s.hash == hash && same(s.entry)) {
        if (head_ != i) {
          Unlink(i);
          PushFront(i);
        }
        return &s.entry;
      }
    }
    return nullptr;
  }

  // A slot for a new entry under hash, most recent. When full, the least recent entry is
  // handed to evict first. The returned entry holds whatever its slot held before (reuse its
  // buffers).
  template <class Evict>
  Entry& Insert(uint64_t hash, Evict evict) {
    if (free_.empty()) Remove(tail_, evict);
    int i = free_.back();
    free_.pop_back();
    Slot& s = slots_[i];
    s.hash = hash;
    s.used = true;
    int& b = buckets_[hash & (buckets_.size() - 1)];
    s.chain = b;
    b = i;
    PushFront(i);
    ++count_;
    return s.entry;
  }

  // Evicts the least recent entry (false when empty).
  template <class Evict>
  bool EvictOldest(Evict evict) {
    if (tail_ < 0) return false;
    Remove(tail_, evict);
    return true;
  }

  template <class Evict>
  void Clear(Evict evict) {
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i)
      if (slots_[i].used) Remove(i, evict);
  }

  // Prepares every slot once (say, reserves its buffers) so later inserts need not allocate.
  template <class F>
  void ForEachSlot(F f) {
    for (auto& s : slots_) f(s.entry);
  }

  size_t size() const { return count_; }
  size_t capacity() const { return slots_.size(); }

 private:
  struct Slot {
    Entry entry{};
    uint64_t hash = 0;
    int prev = -1, next = -1;  // recency list, most recent at head_
    int chain = -1;            // next slot in the same bucket
    bool used = false;
  };

  void Unlink(int i) {
    Slot& s = slots_[i];
    if (s.prev >= 0) slots_[s.prev].next = s.next; else head_ = s.next;
    if (s.next >= 0) slots_[s.next].prev = s.prev; else tail_ = s.prev;
    s.prev = s.next = -1;
  }
  void PushFront(int i) {
    Slot& s = slots_[i];
    s.prev = -1;
    s.next = head_;
    if (head_ >= 0) slots_[head_].prev = i;
    head_ = i;
    if (tail_ < 0) tail_ = i;
  }
  template <class Evict>
  void Remove(int i, Evict& evict) {
    Slot& s = slots_[i];
    Unlink(i);
    int* link = &buckets_[s.hash & (buckets_.size() - 1)];
    while (*link >= 0 && *link != i) link = &slots_[*link].chain;
    if (*link == i) *link = s.chain;
    evict(s.entry);
    s.used = false;
    s.chain = -1;
    free_.push_back(i);
    --count_;
  }

  std::vector<Slot> slots_;
  std::vector<int> buckets_;
  std::vector<int> free_;
  int head_ = -1, tail_ = -1;
  size_t count_ = 0;
};

// Mixes v into a running hash.
inline void HashMix(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

}  // namespace ff::host
