#pragma once
// Our own house-ad server: answers the panel's ad request with the ad page of a folder and
// serves the folder's files (pictures, styles) beside it. Used by the web view's tests and by
// tools/adserver (fleetforge-adserver) for trying the panel by hand.
//
//   GET /get_ads?...   the folder's ad page: ad_<W>x<H>.html for placementwidth=W and
//                      placementheight=H when the folder has one, else index.html; 404 when it
//                      has neither
//   GET /<file>        a file inside the folder (403 for a path that leads outside it, 404 for
//                      one that is not there)
//
// Requests run on the server's own threads; Start, Stop and Requests may be called from any
// thread. A client gets a bounded share of the server: its request line and headers must arrive
// whole within a deadline and a size (431 past the size), an idle connection is closed, and a
// pool of workers larger than a handful of stalled clients keeps answering the rest.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ff::adserver {

struct ServerLimits {
  /// Request line and headers together; a longer head is answered 431 and the connection closed.
  size_t headBytes = 32 * 1024;
  /// For a request's line and headers to arrive whole once its first byte has come.
  std::chrono::milliseconds headTime{5000};
  /// For a kept-alive connection's next request to begin.
  std::chrono::milliseconds idleTime{5000};
  /// Requests served on one connection before it is closed.
  size_t requestsPerConnection = 100;
  /// Connections served at once; more wait for a free worker.
  size_t workers = 64;
  /// Request targets kept for Requests().
  size_t recentTargets = 256;
};

class AdServer {
 public:
  /// dir: the folder of the ad page and its files.
  explicit AdServer(std::string dir, ServerLimits limits = {});
  /// Stops the server.
  ~AdServer();
  AdServer(const AdServer&) = delete;
  AdServer& operator=(const AdServer&) = delete;

  /// Binds host:port (0: any free port) and serves on a thread of its own. The bound port, or
  /// -1 (with a log line) when the folder is missing or the address cannot be bound.
  int Start(const std::string& host = "127.0.0.1", int port = 0);
  /// Binds like Start, calls onBound with the port, then serves on the calling thread until Stop
  /// (from another thread or a signal handler's flag). False when it could not bind.
  bool Run(const std::string& host, int port, const std::function<void(int)>& onBound);
  void Stop();
  int port() const;

  /// The last limits.recentTargets request targets received (path and query as sent), oldest
  /// first.
  std::vector<std::string> Requests() const;
  /// Every request answered by a route since Start.
  size_t RequestCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The file under dir that a request path names, or "" when it names none inside dir (a ".."
/// that climbs out, an absolute path, a link that leads elsewhere, a folder). Percent escapes
/// are decoded first. Pure except for reading the file system.
std::string FileInside(const std::string& dir, const std::string& requestPath);

}  // namespace ff::adserver
