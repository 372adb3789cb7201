/*
 * Runs a command line through the shell and returns its exit code and both output streams. The
 * streams pass through two files with fixed names in the work folder, read back once the command
 * has ended, so runs that share a folder must not overlap. Starting fleetforge writes the script
 * file, builds the command and takes the same path.
 */
#include "tests/support/run_fleetforge.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ff::test {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// A final newline adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> RunResult::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string ShellQuote(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

RunResult RunShell(const std::string& command, const std::string& workDir) {
  const std::string outPath = workDir + "/run.stdout", errPath = workDir + "/run.stderr";
  // With stdin at /dev/null, a command that reads input gets end of file instead of waiting.
  std::string full = command + " >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath) + " </dev/null";
  int status = std::system(full.c_str());
  RunResult r;
  if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadAll(outPath);
  r.err = ReadAll(errPath);
  return r;
}

RunResult RunScript(const std::string& dataDir, std::string_view script, const std::vector<std::string>& args) {
  const std::string scriptPath = dataDir + "/test.script";
  {
    // The inner scope closes the file, so the script is fully written before fleetforge reads it.
    std::ofstream f(scriptPath, std::ios::binary);
    f << script;
  }
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
  cmd += ShellQuote(FF_BINARY);
  cmd += " --headless --data-dir " + ShellQuote(dataDir) + " --script " + ShellQuote(scriptPath);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  return RunShell(cmd, dataDir);
}

}  // namespace ff::test
