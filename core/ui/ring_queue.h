#pragma once
// A first-in first-out queue on a ring that grows only when it is full, so taking from the
// front and putting back at the end never allocates in a steady game.
#include <cstddef>
#include <utility>
#include <vector>

namespace Script::UI {

template <class T>
class RingQueue {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t capacity() const { return ring_.size(); }
  void reserve(size_t n) {
    if (n > ring_.size()) Regrow(n);
  }
  T& front() { return ring_[head_]; }
  // The i-th from the front.
  T& at(size_t i) { return ring_[(head_ + i) % ring_.size()]; }
  void push_back(T v) {
    if (count_ == ring_.size()) Regrow(ring_.empty() ? 8 : ring_.size() * 2);
    ring_[(head_ + count_) % ring_.size()] = std::move(v);
    ++count_;
  }
  T pop_front() {
    T v = std::move(ring_[head_]);
    ring_[head_] = T{};
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return v;
  }
  void clear() {
    while (count_ > 0) pop_front();
  }

 private:
  void Regrow(size_t n) {
    std::vector<T> next(n);
    for (size_t i = 0; i < count_; ++i) next[i] = std::move(at(i));
    ring_.swap(next);
    head_ = 0;
  }
  std::vector<T> ring_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace Script::UI
