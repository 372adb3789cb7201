#pragma once
// The one logger. Plain lines and error lines, UTF-8, to stderr and to a log file in the data
// folder once one is set. Never log a secret. Every call may be made from any thread (one lock
// inside), also from static destructors at exit.
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class Log {
 public:
  /// One line as given (a newline is added; none is split off). Written and flushed before
  /// the call returns.
  static void Info(std::string_view line);
  /// Same, prefixed "ERROR: ".
  static void Error(std::string_view line);

  /// Opens (appends to) the log file, closing any earlier one; until then lines go to stderr
  /// only. A file that cannot be opened: an error line and stderr only.
  static void SetFile(const std::string& path);
  static void CloseFile();
  /// stderr output can be silenced for tests and benchmarks; the file and the capture still
  /// see every line.
  static void SetStderr(bool on);

  /// Tests read back what was logged. Starts an empty capture; every line is kept (unbounded)
  /// until StopCapture, so keep captures short.
  static void StartCapture();
  /// The lines captured (without newline, error lines with their prefix); they stay readable
  /// through Captured until the next StartCapture.
  static std::vector<std::string> StopCapture();
  /// Any captured line containing needle; O(captured text).
  static bool Captured(std::string_view needle);
};

}  // namespace ff
