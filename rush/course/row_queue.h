#pragma once
// A first-in first-out queue of rows on one reused buffer: rows go round the lane for the whole
// run (queued, in play, handed back, queued again), and a std::deque would free and allocate a
// block every few hundred rows. This one grows only when it holds more rows than ever before.
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/object.h"

namespace Rush {

class BlockRow;

class RowQueue {
 public:
  explicit RowQueue(size_t capacity = 32) : buf_(capacity ? capacity : 1) {}

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // The oldest row; only when not empty.
  const ff::Ref<BlockRow>& front() const { return buf_[head_]; }
  // i from 0 (oldest) to size() - 1.
  const ff::Ref<BlockRow>& operator[](size_t i) const { return buf_[(head_ + i) % buf_.size()]; }

  void push_back(ff::Ref<BlockRow> row) {
    if (size_ == buf_.size()) Grow();
    buf_[(head_ + size_) % buf_.size()] = std::move(row);
    ++size_;
  }
  // Takes the oldest row off (the queue must not be empty).
  ff::Ref<BlockRow> pop_front() {
    ff::Ref<BlockRow> row = std::move(buf_[head_]);
    buf_[head_].Reset();
    head_ = (head_ + 1) % buf_.size();
    --size_;
    return row;
  }
  void clear() {
    for (auto& r : buf_) r.Reset();
    head_ = 0;
    size_ = 0;
  }

 private:
  void Grow() {
    std::vector<ff::Ref<BlockRow>> bigger(buf_.size() * 2);
    for (size_t i = 0; i < size_; ++i) bigger[i] = (*this)[i];
    buf_ = std::move(bigger);
    head_ = 0;
  }

  std::vector<ff::Ref<BlockRow>> buf_;
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace Rush
