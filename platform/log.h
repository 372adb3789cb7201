#pragma once
// The one logger. Plain lines and error lines, UTF-8, to stderr and to a log file in the data
// folder once one is set. Never log a secret.
#include <string>
#include <string_view>
#include <vector>

namespace ff {

class Log {
 public:
  static void Info(std::string_view line);
  static void Error(std::string_view line);

  // Opens (appends to) the log file; until then lines go to stderr only.
  static void SetFile(const std::string& path);
  static void CloseFile();
  // stderr output can be silenced for tests and benchmarks; the capture still sees every line.
  static void SetStderr(bool on);

  // Tests read back what was logged.
  static void StartCapture();
  static std::vector<std::string> StopCapture();
  static bool Captured(std::string_view needle);  // any captured line containing needle
};

}  // namespace ff
