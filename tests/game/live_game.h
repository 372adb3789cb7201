#pragma once
// The real fleetforge binary, headless, its script fed line by line through a pipe (--script -):
// the test runs some frames, waits for something outside the game (a server, a picture), and
// runs more. No display at all, as tests/support/run_fleetforge.h runs it; stderr goes to a file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fftest {

class LiveGame {
 public:
  // fleetforge --headless --data-dir dataDir --script - args...
  LiveGame(const std::string& dataDir, const std::vector<std::string>& args) : errPath_(dataDir + "/live.stderr") {
    ::signal(SIGPIPE, SIG_IGN);  // a game that died is seen as a failed write, not a dead test
    int in[2], out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    // Everything the child needs is made before the fork: the test's server threads may hold
    // the allocator's lock at that moment, so the child only redirects and execs.
    std::vector<std::string> argv = {FF_BINARY, "--headless", "--data-dir", dataDir, "--script", "-"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      bool dropped = false;
      for (std::string_view name : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER="})
        dropped = dropped || v.substr(0, name.size()) == name;
      if (!dropped) env.emplace_back(v);
    }
    std::vector<char*> rawArgv, rawEnv;
    for (auto& a : argv) rawArgv.push_back(a.data());
    rawArgv.push_back(nullptr);
    for (auto& e : env) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    const char* errPath = errPath_.c_str();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      const int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, 2);
      for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      ::execve(rawArgv[0], rawArgv.data(), rawEnv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toGame_ = in[1];
    fromGame_ = out[0];
    if (pid_ < 0) Close();
  }
  ~LiveGame() {
    Close();
    if (fromGame_ >= 0) ::close(fromGame_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  LiveGame(const LiveGame&) = delete;
  LiveGame& operator=(const LiveGame&) = delete;

  bool ok() const { return pid_ > 0 && toGame_ >= 0; }

  // Script lines, each ending in a newline.
  bool Send(const std::string& lines) {
    size_t done = 0;
    while (toGame_ >= 0 && done < lines.size()) {
      const ssize_t n = ::write(toGame_, lines.data() + done, lines.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return done == lines.size();
  }

  // The game's next line on stdout, or nothing when none came within seconds (or it quit).
  std::optional<std::string> ReadLine(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (size_t nl = buffered_.find('\n'); nl != std::string::npos) {
        std::string line = buffered_.substr(0, nl);
        buffered_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (fromGame_ < 0 || left.count() <= 0) return std::nullopt;
      pollfd p{fromGame_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
      if (n <= 0) {
        ::close(fromGame_);
        fromGame_ = -1;
        return std::nullopt;
      }
      buffered_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Ends the script (the game sees its input end) and waits for the exit; the exit code, or -1
  // when it did not exit normally within seconds (it is killed then).
  int Finish(double seconds) {
    Close();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (pid_ > 0 && !exited_) {
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        break;
      }
      if (r < 0 || std::chrono::steady_clock::now() > end) return -1;
      ::usleep(5000);
    }
    return exited_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the game wrote to stderr so far.
  std::string Err() const {
    std::ifstream f(errPath_, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  void Close() {
    if (toGame_ >= 0) ::close(toGame_);
    toGame_ = -1;
  }

  std::string errPath_;
  pid_t pid_ = -1;
  int toGame_ = -1;
  int fromGame_ = -1;
  bool exited_ = false;
  std::string buffered_;
};

}  // namespace fftest
