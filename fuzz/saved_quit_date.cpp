// "QuitDate": the text read back in every locale the game knows (a device may change locale
// between two launches), then a returning player's launch on it. A text that reads as a date
// must write back as the same date.
#include <string>

#include "fuzz/support/harness.h"
#include "platform/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const std::string before = ff::Locale::Name();
  for (const std::string& name : ff::Locale::Names()) {
    ff::Locale::Set(name);
    if (auto t = ff::Locale::ParseDateTime(text)) {
      fuzz::Expect(t->IsValid(), "an invalid date read from \"" + std::string(text) + "\"");
      auto again = ff::Locale::ParseDateTime(ff::Locale::FormatDateTime(*t));
      fuzz::Expect(again && *again == *t, "\"" + std::string(text) + "\" does not read back in " + name);
    }
  }
  ff::Locale::Set(before);
  if (auto t = ff::DateTime::ParseIso(text)) fuzz::Expect(t->IsValid() && t->ToIso() == text, "ISO round trip");
  // A save of an earlier version, which has no "QuitTime": the text is what the start reads.
  fuzz::RunLoadPath(fuzz::With(fuzz::Without(fuzz::OrdinarySave(), Script::keys::QuitTime.name),
                               fuzz::Saved(Script::keys::QuitDate, text)));
  return 0;
}
