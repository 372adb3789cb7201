/*
 * Writes log lines to stderr, to an append-mode file and to an in-memory capture, whichever are
 * switched on. Info and Error both end in Write, which formats the line and hands it to each
 * active sink. One mutex in the single LogState guards the switches, the file and the captured
 * lines, so lines from different threads do not mix.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace ff {
namespace {

struct LogState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  bool toStderr = true;
  bool capturing = false;
  std::vector<std::string> captured;
};

// Never destroyed: lines logged from other static destructors at exit must still find it.
LogState& State() {
  static LogState* state = new LogState;
  return *state;
}

void Write(std::string_view prefix, std::string_view line) {
  LogState& s = State();
  std::string text;
  text.reserve(prefix.size() + line.size() + 1);
  text.append(prefix).append(line).push_back('\n');
  // Taken after the text is built, so formatting never holds up other threads.
  std::lock_guard lock(s.mutex);
  if (s.toStderr) {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  if (s.file != nullptr) {
    std::fwrite(text.data(), 1, text.size(), s.file);
    // Flushed per line, so the file is up to date if the process dies.
    std::fflush(s.file);
  }
  if (s.capturing) {
    // Captured lines keep their prefix but not the newline.
    text.pop_back();
    s.captured.push_back(std::move(text));
  }
}

}  // namespace

void Log::Info(std::string_view line) { Write({}, line); }

void Log::Error(std::string_view line) { Write("ERROR: ", line); }

void Log::SetFile(const std::string& path) {
  LogState& s = State();
  std::FILE* opened = std::fopen(path.c_str(), "a");
  {
    std::lock_guard lock(s.mutex);
    // The former file is closed even when the new one failed to open.
    if (s.file != nullptr) std::fclose(s.file);
    s.file = opened;
  }
  // Logged outside the block above: Write takes the same mutex, which is not recursive.
  if (opened == nullptr)
    Error("Log: cannot open log file \"" + path + "\"; logging to stderr only");
}

void Log::CloseFile() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file != nullptr) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetStderr(bool on) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = on;
}

void Log::StartCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.captured.clear();
  s.capturing = true;
}

std::vector<std::string> Log::StopCapture() {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.capturing = false;
  return s.captured;  // kept, so Captured() still answers until the next StartCapture
}

bool Log::Captured(std::string_view needle) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  for (const std::string& line : s.captured) {
    if (line.find(needle) != std::string::npos) return true;
  }
  return false;
}

}  // namespace ff
