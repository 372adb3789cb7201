// Our house-ad server under clients that misbehave, on 127.0.0.1: what it keeps of the requests,
// stalled connections beside a normal one, a head past the size limit. The record is counted,
// not the process's memory, so the figures do not depend on the allocator.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/adserver/ad_server.h"
#include "tests/host/web/web_view_support.h"

namespace {

using fftest::AdFolder;
using Clock = std::chrono::steady_clock;

int Connect(int port, int timeoutMs = 5000) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void SendAll(int fd, const std::string& s) {
  for (size_t sent = 0; sent < s.size();) {
    ssize_t n = ::send(fd, s.data() + sent, s.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Everything the server sends until it closes (or the socket's timeout).
std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

// The status of the answer, 0 for none.
int StatusOf(const std::string& response) {
  if (response.rfind("HTTP/1.1 ", 0) != 0 || response.size() < 12) return 0;
  return std::stoi(response.substr(9, 3));
}

// Sends request whole on a thread of its own (the server may answer before it has read it all)
// and returns the answer.
std::string Exchange(int port, const std::string& request) {
  int fd = Connect(port);
  if (fd < 0) return {};
  std::thread sender([&] {
    SendAll(fd, request);
    ::shutdown(fd, SHUT_WR);
  });
  std::string answer = ReadAll(fd);
  sender.join();
  ::close(fd);
  return answer;
}

TEST(AdServerThread, KeepsACountOfEveryRequestAndOnlyTheRecentTargets) {
  AdFolder ads;
  ads.Write("index.html", "<p>ad</p>");
  struct Case {
    const char* name;
    ff::adserver::ServerLimits limits;
    size_t requests;
    size_t kept;
  };
  ff::adserver::ServerLimits eight;
  eight.recentTargets = 8;
  const Case cases[] = {
      {"a record of eight", eight, 50, 8},
      {"the default record", {}, 400, ff::adserver::ServerLimits{}.recentTargets},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ff::adserver::AdServer server(ads.dir().string(), c.limits);
    const int port = server.Start();
    ASSERT_GT(port, 0);
    httplib::Client cli("127.0.0.1", port);
    std::vector<std::string> sent;
    for (size_t i = 0; i < c.requests; ++i) {
      sent.push_back("/get_ads?placementwidth=300&placementheight=250&n=" + std::to_string(i));
      auto res = cli.Get(sent.back().c_str());
      ASSERT_TRUE(res);
      ASSERT_EQ(res->status, 200);
    }
    EXPECT_EQ(server.RequestCount(), c.requests);
    const std::vector<std::string> kept = server.Requests();
    ASSERT_EQ(kept.size(), c.kept) << "the record does not grow with the requests";
    EXPECT_EQ(kept, std::vector<std::string>(sent.end() - static_cast<long>(c.kept), sent.end())) << "the latest, oldest first";
  }
}

TEST(AdServerThread, StalledClientsNeitherKeepOthersWaitingNorKeepTheirConnections) {
  AdFolder ads;
  ads.Write("index.html", "<p>ad</p>");
  ff::adserver::ServerLimits limits;
  limits.headTime = std::chrono::milliseconds(600);
  limits.idleTime = std::chrono::milliseconds(600);
  struct Case {
    const char* name;
    int clients;
    const char* sent;  // what each stalled client sends before it stops
    int status;        // the server's answer when it gives up on them, 0: closed without one
  };
  const Case cases[] = {
      {"16 half heads", 16, "GET /get_ads HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ", 408},
      {"32 half heads", 32, "GET /get_ads HTTP/1.1\r\nHost: 127.0.0.1\r\n", 408},
      {"32 silent connections", 32, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ff::adserver::AdServer server(ads.dir().string(), limits);
    const int port = server.Start();
    ASSERT_GT(port, 0);
    std::vector<int> stalled;
    for (int i = 0; i < c.clients; ++i) {
      int fd = Connect(port, 3000);
      ASSERT_GE(fd, 0);
      SendAll(fd, c.sent);
      stalled.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // all taken up by the server
    const auto start = Clock::now();
    const std::string answer = Exchange(port, "GET /get_ads HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    const auto took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(StatusOf(answer), 200);
    EXPECT_LT(took, 0.3) << "answered beside the stalled clients";
    // Each stalled client is let go about the head time after it began.
    for (int fd : stalled) {
      const std::string got = ReadAll(fd);
      EXPECT_EQ(StatusOf(got), c.status) << got.substr(0, 40);
      ::close(fd);
    }
    const auto released = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_LT(released, 2.0) << "the stalled connections were closed";
  }
}

TEST(AdServerThread, AHeadPastTheSizeLimitIsAnswered431WithoutReadingItAll) {
  AdFolder ads;
  ads.Write("index.html", "<p>ad</p>");
  ff::adserver::AdServer server(ads.dir().string());
  const int port = server.Start();
  ASSERT_GT(port, 0);
  const size_t limit = ff::adserver::ServerLimits{}.headBytes;
  const std::string line = "GET /get_ads HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  auto headers = [](size_t count, size_t each) {
    std::string h;
    for (size_t i = 0; i < count; ++i) h += "X-Pad-" + std::to_string(i) + ": " + std::string(each, 'p') + "\r\n";
    return h;
  };
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"a head just inside the limit", line + headers((limit - line.size() - 512) / 4020, 4000) + "\r\n", 200},
      {"many ordinary lines making 64 MB", line + headers(64 * 1024, 1000) + "\r\n", 431},
      {"one line longer than the limit", line + headers(1, limit + 1) + "\r\n", 431},
      {"a head that never ends", line + headers(2048, 100), 431},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = Exchange(port, c.request);
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 60);
  }
  EXPECT_EQ(server.RequestCount(), 1u) << "only the head inside the limit reached the routes";
}

}  // namespace
