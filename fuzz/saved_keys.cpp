// Any save: every line plants one key (see fuzz::ParseSaveLines), known keys or not, either kind.
#include "fuzz/support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunLoadPath(fuzz::ParseSaveLines(fuzz::Text(data, size)));
  return 0;
}
