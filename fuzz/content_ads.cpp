// content/ads.json replaced by the input, read by the loader the game reads it with.
#include "fuzz/support/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunContentFile("ads.json", data, size);
  return 0;
}
