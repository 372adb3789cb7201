// The scripted host's reader: each line of the input through ParseScriptLine, and the whole
// input through RunScript against a target that accepts every command. A command read must
// carry what its verb promises (non-negative counts and seconds, finite coordinates, names).
#include <cmath>
#include <sstream>
#include <string>

#include "fuzz/support/harness.h"
#include "host/script.h"

namespace {

class Accepting : public ff::host::ScriptTarget {
 public:
  bool Execute(const ff::host::ScriptCommand& c, std::string&) override {
    using ff::host::ScriptOp;
    fuzz::Expect(c.count >= 0 && c.seconds >= 0 && std::isfinite(c.seconds), "a negative or infinite count");
    fuzz::Expect(!std::isnan(c.x) && !std::isnan(c.y), "a NaN coordinate");
    if (c.op == ScriptOp::Tap || c.op == ScriptOp::Until || c.op == ScriptOp::Text || c.op == ScriptOp::Active ||
        c.op == ScriptOp::Key)
      fuzz::Expect(!c.a.empty(), "an empty name");
    if (c.op == ScriptOp::Quit) quit_ = true;
    return true;
  }
  bool Finished() const override { return quit_; }

 private:
  bool quit_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Text(data, size));
  std::string error;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    auto cmd = ff::host::ParseScriptLine(std::string_view(text).substr(start, nl - start), error);
    fuzz::Expect(!(cmd && !error.empty()), "a command read with an error");
    start = nl + 1;
  }
  std::istringstream in(text);
  Accepting target;
  auto result = ff::host::RunScript(in, target);
  fuzz::Expect(result.ok || (!result.reason.empty() && result.line > 0), "a failed script without a line and reason");
  return 0;
}
