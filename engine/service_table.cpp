/*
 * One shared atomic counter gives each call a distinct index.
 */
#include "platform/service_table.h"

#include <atomic>

namespace ff {

size_t ServiceTable::NextIndex() {
  static std::atomic<size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace ff
