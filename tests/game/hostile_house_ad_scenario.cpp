// The real game, headless, its house-ad panel pointed at a server that answers every request with
// a page of 100,000 nested tags (600 KB, under the size cap): the game lives on, the page is
// refused with a line in the log and the panel stays as after a failed load.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/app/game_run.h"
#include "tests/game/live_game.h"

namespace fftest {
namespace {

// On a free port of 127.0.0.1: every connection gets body as a 200 text/html answer.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(const std::string& body)
      : answer_("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneAnswerServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int port = 0;
  std::atomic<int> answered{0};

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      char request[8192];
      (void)::recv(c, request, sizeof request, 0);
      size_t sent = 0;
      while (sent < answer_.size()) {
        const ssize_t n = ::send(c, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c);
      ++answered;
    }
  }
  std::string answer_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(HostileHouseAdScenario, APageNestedTooDeepIsRefusedAndTheGameGoesOn) {
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<span>";
  OneAnswerServer server(page + "deep");

  ff::test::TempDir dir;
  const std::string content = dir.File("content");
  std::filesystem::copy(FF_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive);
  nlohmann::json settings;
  {
    std::ifstream in(content + "/crosspromo.json");
    settings = nlohmann::json::parse(in);
  }
  settings["server"] = "http://127.0.0.1:" + std::to_string(server.port);
  settings["publisherId"] = "fleetforge-dev";
  std::ofstream(content + "/crosspromo.json") << settings.dump(2);

  LiveGame game(dir.path().string(), {"--seed", "7", "--now", ff::test::kNow, "--content", content});
  ASSERT_TRUE(game.ok());
  ASSERT_TRUE(game.Send("until MergeUI 6\nseconds 0.5\nactive MergeUI\n"));
  ASSERT_EQ(game.ReadLine(60), "true") << game.Err();
  // Frames a few at a time while the answer comes, until the web view has given its verdict.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (game.Err().find("web view: no answer") == std::string::npos && std::chrono::steady_clock::now() < end) {
    if (!game.Send("frames 4\nactive MergeUI\n")) break;
    if (game.ReadLine(30) != "true") break;
  }
  ASSERT_TRUE(game.Send("frames 10\nactive MergeUI\nquit\n"));
  EXPECT_EQ(game.ReadLine(30), "true") << game.Err();
  EXPECT_EQ(game.Finish(30), 0) << game.Err();
  EXPECT_GE(server.answered.load(), 1);
  EXPECT_NE(game.Err().find("(page refused, nested over 32 elements deep)"), std::string::npos) << game.Err();
}

}  // namespace
}  // namespace fftest
