#pragma once
// A real nginx serving a folder of house ads with content/house_ads/nginx.conf, on a free port of
// 127.0.0.1, its prefix (logs, temp folders, the config's copy) under a folder of the test's. The
// targets it was asked for come from its access log, one a line.
//
// Binary() is "" when nginx is not installed (scripts/install-deps.sh installs it); tests then
// skip their nginx case.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fftest {

class NginxHouseAds {
 public:
  NginxHouseAds() = default;
  NginxHouseAds(const NginxHouseAds&) = delete;
  NginxHouseAds& operator=(const NginxHouseAds&) = delete;
  ~NginxHouseAds() { Stop(); }

  // The nginx `command -v nginx` finds, else /usr/sbin/nginx, else "".
  static std::string Binary() {
    namespace fs = std::filesystem;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::vector<std::string> candidates;
    for (std::string d; std::getline(dirs, d, ':');)
      if (!d.empty()) candidates.push_back(d + "/nginx");
    candidates.push_back("/usr/sbin/nginx");
    for (const std::string& c : candidates)
      if (fs::is_regular_file(c) && ::access(c.c_str(), X_OK) == 0) return c;
    return {};
  }

  // Serves ads (a folder) under prefix (created); the port, or -1 with why() set.
  int Start(const std::filesystem::path& ads, const std::filesystem::path& prefix) {
    namespace fs = std::filesystem;
    const std::string binary = Binary();
    if (binary.empty()) return Fail("nginx is not installed");
    prefix_ = prefix;
    fs::create_directories(prefix_ / "logs");
    fs::create_directories(prefix_ / "temp");
    std::error_code ec;
    fs::remove(prefix_ / "house_ads", ec);
    fs::create_directory_symlink(fs::absolute(ads), prefix_ / "house_ads", ec);
    if (ec) return Fail("cannot link the ad folder: " + ec.message());
    std::ifstream in(FF_SOURCE_DIR "/content/house_ads/nginx.conf");
    std::stringstream text;
    text << in.rdbuf();
    const std::string shipped = text.str();
    const std::string listen = "listen 127.0.0.1:8080;";
    const size_t at = shipped.find(listen);
    if (at == std::string::npos) return Fail("content/house_ads/nginx.conf has no \"" + listen + "\" line");
    // A port the system just handed out and let go; another process may take it first, so
    // a few tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int port = FreePort();
      if (port <= 0) return Fail("no free port");
      std::string conf = shipped;
      conf.replace(at, listen.size(), "listen 127.0.0.1:" + std::to_string(port) + ";");
      std::ofstream(prefix_ / "nginx.conf") << conf;
      if (Spawn(binary) && WaitUntilListening(port)) {
        port_ = port;
        return port;
      }
      Stop();
    }
    return Fail("nginx did not start: " + Slurp(prefix_ / "logs" / "stderr.txt") + Slurp(prefix_ / "logs" / "error.log"));
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // Every target asked for, oldest first (nginx logs each once answered).
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    std::ifstream in(prefix_ / "logs" / "access.log");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  int port() const { return port_; }
  const std::string& why() const { return why_; }

 private:
  int Fail(std::string why) {
    why_ = std::move(why);
    return -1;
  }

  static std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(fd);
    return port;
  }

  // One process (no master, so no switch to an unprivileged user who could not read the test's
  // folders), in the foreground, its output in logs/stderr.txt.
  bool Spawn(const std::string& binary) {
    const std::string prefix = prefix_.string() + "/";
    const std::string conf = (prefix_ / "nginx.conf").string();
    const std::string err = (prefix_ / "logs" / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args{binary, "-p", prefix, "-c", conf, "-g", "daemon off; master_process off;"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    pid_ = pid;
    return true;
  }

  bool WaitUntilListening(int port) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;  // exited: the port was taken or the config refused
        return false;
      }
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<uint16_t>(port));
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(fd);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::filesystem::path prefix_;
  pid_t pid_ = -1;
  int port_ = -1;
  std::string why_;
};

}  // namespace fftest
