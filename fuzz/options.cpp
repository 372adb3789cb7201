// The command line: the input split at NUL bytes into arguments. Accepted options must hold
// values inside their documented ranges; a refusal must say why.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/support/harness.h"
#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Text(data, size));
  std::vector<std::string_view> args;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    args.emplace_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  ff::host::Options o;
  std::string error;
  if (!ff::host::ParseOptions(args, o, error)) {
    fuzz::Expect(!error.empty(), "a refused command line without a reason");
    return 0;
  }
  fuzz::Expect(std::isfinite(o.frameTime) && o.frameTime > 0 && o.frameTime <= 1, "frame time out of range");
  fuzz::Expect(o.frames >= -1, "a negative frame count");
  fuzz::Expect((o.windowWidth == 0 && o.windowHeight == 0) ||
                   (o.windowWidth >= 100 && o.windowWidth <= 16384 && o.windowHeight >= 100 && o.windowHeight <= 16384),
               "a window size out of range");
  fuzz::Expect(!o.now || o.now->IsValid(), "an invalid --now");
  fuzz::Expect(!o.script || o.headless, "a script without headless");
  return 0;
}
