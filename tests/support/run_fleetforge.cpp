/*
 * Starts a program and brings back what it printed, either in one blocking call or as a live
 * process fed through its stdin. The blocking path goes through a shell line; the background path
 * spawns the program directly and polls its output files while checking whether it has ended. Both
 * capture into fixed file names, so runs of the same kind sharing a work folder overwrite each
 * other's output.
 */
#include "tests/support/run_fleetforge.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace ff::test {
namespace {

// A file that cannot be opened reads as empty, with no error.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

// Empty lines are kept, and a last line without a newline still counts.
std::vector<std::string> RunResult::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

std::string ShellQuote(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

RunResult RunShell(const std::string& command, const std::string& workDir) {
  const std::string outPath = workDir + "/run.stdout", errPath = workDir + "/run.stderr";
  // The redirections are appended as text, so in a list of commands they bind to the last one.
  // Reading stdin gives end of file at once.
  std::string full = command + " >" + ShellQuote(outPath) + " 2>" + ShellQuote(errPath) + " </dev/null";
  int status = std::system(full.c_str());
  RunResult r;
  // exitCode stays -1 when the shell could not be started or was itself ended by a signal.
  if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadAll(outPath);
  r.err = ReadAll(errPath);
  return r;
}

RunResult RunScript(const std::string& dataDir, std::string_view script, const std::vector<std::string>& args) {
  const std::string scriptPath = dataDir + "/test.script";
  {
    // The inner block closes the stream, so the script is fully on disk before the program opens
    // it.
    std::ofstream f(scriptPath, std::ios::binary);
    f << script;
  }
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
  cmd += ShellQuote(FF_BINARY);
  cmd += " --headless --data-dir " + ShellQuote(dataDir) + " --script " + ShellQuote(scriptPath);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  return RunShell(cmd, dataDir);
}

Background::Background(std::vector<std::string> argv, const std::string& workDir, bool headless)
    : outPath_(workDir + "/background.stdout"), errPath_(workDir + "/background.stderr") {
  // Inherited values are dropped before the new ones are added, so no variable appears twice.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
        v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0)
      continue;
    env.push_back(v);
  }
  if (headless) env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  // These point into the strings of argv and env, which must not grow or change from here until
  // the spawn.
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own stdin
  // open and never see end of file. The copy dup2 makes on descriptor 0 does not carry the flag.
  // On failure pid_ stays -1 and started() is false.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_adddup2(&io, pipeEnds[0], 0);
  posix_spawn_file_actions_addopen(&io, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&io, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The signals as a terminal's shell leaves them, whatever the test runner ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these flags the signal set and mask above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &io, &attr, args.data(), envp.data()) == 0) pid_ = pid;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&io);
  // With the parent's copy of the read end gone, writing to an ended child fails instead of
  // filling the pipe.
  close(pipeEnds[0]);
  input_ = pipeEnds[1];
}

Background::~Background() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    // Collects the killed child so that no zombie is left.
    waitpid(pid_, nullptr, 0);
  }
}

void Background::Send(std::string_view lines) {
  // A process that has ended makes the write fail (EPIPE); the test sees that by its exit.
  struct sigaction ignore = {}, old = {};
  // SIGPIPE would by default end the test process itself. The handler is process-wide, so the old
  // one is put back afterwards.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  // A write may take only part of the text; the loop sends the rest.
  while (input_ >= 0 && !lines.empty()) {
    ssize_t n = write(input_, lines.data(), lines.size());
    if (n <= 0) break;
    lines.remove_prefix(static_cast<size_t>(n));
  }
  sigaction(SIGPIPE, &old, nullptr);
}

bool Background::WaitForOut(std::string_view text, double seconds) { return WaitFor(outPath_, text, seconds); }
bool Background::WaitForErr(std::string_view text, double seconds) { return WaitFor(errPath_, text, seconds); }

// Searches the whole file each time, so text printed before the call matches at once.
bool Background::WaitFor(const std::string& path, std::string_view text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ReadAll(path).find(text) != std::string::npos) return true;
    // Reads once more after the exit, since the last output may have come between the read above
    // and the end of the process.
    if (Reaped()) return ReadAll(path).find(text) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Checks at least once, even with zero seconds. A process that never started gives -1, like one
// ended by a signal.
int Background::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (Reaped()) return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    if (std::chrono::steady_clock::now() >= end) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The one place that polls for the exit. A status can be collected only once, so status_ keeps it
// for later calls.
bool Background::Reaped() {
  if (!reaped_ && pid_ > 0) {
    const pid_t r = waitpid(pid_, &status_, WNOHANG);
    reaped_ = r == pid_ || r < 0;
  }
  return reaped_;
}

void Background::Signal(int sig) {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);  // never a reaped id: it may be reused
}

std::string Background::Out() const { return ReadAll(outPath_); }
std::string Background::Err() const { return ReadAll(errPath_); }

// The program comes first, as Background expects, and the - makes it read its script from what
// Send writes.
std::vector<std::string> HeadlessArgs(const std::string& dataDir, const std::vector<std::string>& args) {
  std::vector<std::string> out = {FF_BINARY, "--headless", "--data-dir", dataDir, "--script", "-"};
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

}  // namespace ff::test
