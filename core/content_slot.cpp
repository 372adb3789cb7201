/*
 * Keeps the list of functions that empty the content slots and runs them all on request.
 */
#include "core/content_slot.h"

namespace Script {

namespace content_slot_detail {
std::vector<Reset>& Resets() {
  static std::vector<Reset> resets;
  return resets;
}
}  // namespace content_slot_detail

void ResetInstalledContent() {
  for (content_slot_detail::Reset reset : content_slot_detail::Resets()) reset();
}

}  // namespace Script
