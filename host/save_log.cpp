/*
 * Turns each stage the preference store reports for a save into one JSON line appended to a file.
 * The installed hook owns the open file and a running save number, builds the whole line in
 * memory, then writes and flushes it before returning. The number rises at the writing stage and
 * the closing line reuses it, so pairing the two relies on one save ending before the next begins.
 */
#include "host/save_log.h"

#include <cstdio>
#include <memory>

#include "platform/log.h"
#include "platform/prefs.h"

namespace ff::host {
namespace {

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test below
    // 0x20 and be escaped by mistake.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

bool LogSavesTo(const std::string& path) {
  // The deleter also runs for a null pointer when fopen fails, hence its own check.
  std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "a"), [](std::FILE* f) {
    if (f != nullptr) std::fclose(f);
  });
  if (!file) {
    Log::Error("cannot open the save log \"" + path + "\"; saves are not logged");
    return false;
  }
  // Shared, so copies of the hook continue one count.
  auto count = std::make_shared<long long>(0);
  Prefs().SetSaveHook([file, count](PrefSaveStage stage, bool removesAll,
                                    const std::vector<PrefChange>& changes) {
    std::string line = "{\"save\":";
    if (stage == PrefSaveStage::Writing) ++*count;
    line += std::to_string(*count);
    if (stage == PrefSaveStage::Writing) {
      line += ",\"stage\":\"writing\",\"all\":";
      line += removesAll ? "true" : "false";
      line += ",\"changes\":[";
      for (size_t i = 0; i < changes.size(); ++i) {
        const PrefChange& c = changes[i];
        if (i > 0) line += ',';
        line += '[';
        AppendQuoted(line, c.key);
        line += ',';
        if (c.removed) {
          line += "null";
        } else if (c.kind == PrefKind::Int) {
          line += std::to_string(c.intValue);
        } else {
          AppendQuoted(line, c.textValue);
        }
        line += ']';
      }
      line += "]}";
    } else {
      line += stage == PrefSaveStage::Committed ? ",\"stage\":\"committed\"}" : ",\"stage\":\"failed\"}";
    }
    line += '\n';
    // Flushed to the kernel: the line outlives the process being killed right after.
    std::fwrite(line.data(), 1, line.size(), file.get());
    std::fflush(file.get());
  });
  return true;
}

}  // namespace ff::host
