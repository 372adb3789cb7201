// A returning player's save whose "Money" holds the input as its text.
#include "fuzz/support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunLoadPath(fuzz::With(fuzz::OrdinarySave(), fuzz::Saved(Script::keys::Money, fuzz::Text(data, size))));
  return 0;
}
