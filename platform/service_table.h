#pragma once
// The engine services of one world (view system slot, main-thread queue, physics, cameras,
// textures, input, audio history...), one instance per type, keyed by the type itself. A world
// owns one table and clears it when it is torn down, after its objects are gone.
//
// Main thread only, like the world that owns it.
#include <cstddef>
#include <memory>
#include <vector>

namespace ff {

class ServiceTable {
 public:
  ServiceTable() = default;
  /// Destroys every service still held, newest first.
  ~ServiceTable() { Clear(); }
  ServiceTable(const ServiceTable&) = delete;
  ServiceTable& operator=(const ServiceTable&) = delete;

  /// The table's T, default-constructed (allocated) on first use; the same object, owned by the
  /// table, until Clear. O(1) after that.
  template <class T>
  T& Get() {
    const size_t i = IndexOf<T>();
    if (T* t = Find<T>()) return *t;
    // Made before the slot is taken: a constructor may use the table itself.
    auto made = std::make_unique<T>();
    if (i >= slots_.size()) slots_.resize(i + 1);
    slots_[i] = {made.get(), [](void* p) { delete static_cast<T*>(p); }};
    order_.push_back(i);
    return *made.release();
  }

  /// The table's T, or nullptr if none was made; never creates anything, never allocates.
  template <class T>
  T* Find() const {
    const size_t i = IndexOf<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i].ptr) : nullptr;
  }

  /// Destroys every service, newest first. One made while clearing is destroyed too.
  void Clear() {
    while (!order_.empty()) {
      const size_t i = order_.back();
      order_.pop_back();
      Entry e = slots_[i];
      slots_[i] = {};
      if (e.ptr) e.destroy(e.ptr);
    }
  }

  /// How many services the table holds.
  size_t size() const { return order_.size(); }

 private:
  struct Entry {
    void* ptr = nullptr;
    void (*destroy)(void*) = nullptr;
  };
  // A small dense number per service type, the same in every table of the process.
  static size_t NextIndex();
  template <class T>
  static size_t IndexOf() {
    static const size_t index = NextIndex();
    return index;
  }

  std::vector<Entry> slots_;   // by type index; null where this table has none
  std::vector<size_t> order_;  // type indices in order of creation
};

}  // namespace ff
