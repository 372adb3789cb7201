#pragma once
// Runs the real fleetforge binary (FF_BINARY) the way a tester would, for *_scenario.cpp and
// *_screenshot.cpp tests: stdout, stderr and the exit code come back separately.
#include <string>
#include <string_view>
#include <vector>

namespace ff::test {

struct RunResult {
  int exitCode = -1;  // the process's exit status; -1 when it did not exit normally
  std::string out;    // stdout
  std::string err;    // stderr
  std::vector<std::string> OutLines() const;
};

// Quotes s for /bin/sh.
std::string ShellQuote(std::string_view s);

// Runs a shell command line; stdout and stderr are captured through files in workDir.
RunResult RunShell(const std::string& command, const std::string& workDir);

// fleetforge --headless --data-dir dataDir --script <script> [args], with no display at all
// (DISPLAY and WAYLAND_DISPLAY unset, SDL's dummy video and audio drivers). The script is
// written to a file in dataDir first.
RunResult RunScript(const std::string& dataDir, std::string_view script, const std::vector<std::string>& args = {});

}  // namespace ff::test
