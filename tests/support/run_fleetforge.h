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

namespace ff::test {

// fleetforge (or a wrapper that starts it) running in the background: its script lines fed
// through stdin as the test goes (--script -), stdout and stderr into files of workDir. Killed
// when the object goes if it is still running.
class Background {
 public:
  // argv[0] is the program, looked up on PATH; the environment is the test's without a display,
  // with SDL's dummy drivers (headless) or with only the audio one dummy (window).
  Background(std::vector<std::string> argv, const std::string& workDir, bool headless = true);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool started() const { return pid_ > 0; }
  int pid() const { return pid_; }
  void Send(std::string_view lines);
  // Until stdout holds text; false when it has not after `seconds` or the process ended.
  bool WaitForOut(std::string_view text, double seconds);
  bool WaitForErr(std::string_view text, double seconds);
  // The exit status once it has exited (-1 when ended by a signal); -2 when still running after
  // `seconds`.
  int Wait(double seconds);
  void Signal(int sig);
  std::string Out() const;
  std::string Err() const;

 private:
  bool Reaped();
  bool WaitFor(const std::string& path, std::string_view text, double seconds);

  int pid_ = -1;
  int status_ = 0;
  int input_ = -1;  // the write end of its stdin
  bool reaped_ = false;
  std::string outPath_, errPath_;
};

// fleetforge --headless --data-dir dataDir --script - [args] in the background.
std::vector<std::string> HeadlessArgs(const std::string& dataDir, const std::vector<std::string>& args = {});

}  // namespace ff::test
