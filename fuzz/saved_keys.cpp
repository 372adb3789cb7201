// Any save: every line plants one key (see fuzz::ParseSaveLines), a key of the table with the
// kind the table gives it, or any key of either kind. The load path checks what the game writes
// under each key of the table against its entry.
#include "fuzz/support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunLoadPath(fuzz::ParseSaveLines(fuzz::Text(data, size)));
  return 0;
}
