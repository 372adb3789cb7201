#pragma once
// HTTP(S) GETs for the web view, on worker threads so a frame never waits for the network.
// https checks the server's certificate against the system's CA store (or caFile); a failed
// check is no answer, like a refused connection or a timeout.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ff::host::web {

struct FetchOptions {
  int connectTimeoutMs = 3000;
  int readTimeoutMs = 4000;           // per read; a stalled server gives up after this
  // The whole load: connect, headers and body of every redirect together. A server trickling a
  // byte per read timeout would otherwise keep a worker forever.
  int totalTimeoutMs = 10000;
  size_t maxBody = size_t{1} << 20;   // a longer body is no answer (status 0)
  int maxRedirects = 4;
  std::string caFile;                 // empty: the system's CA store
};

struct FetchResult {
  int status = 0;            // HTTP status of the final answer; 0 when none came
  std::string url;           // the address that gave it (after redirects)
  std::string contentType;   // lower case, parameters cut off ("text/html")
  std::string body;
  std::string error;         // why status is 0, for the log
};

/// One GET, following at most options.maxRedirects redirects; blocks the calling thread for at
/// most options.totalTimeoutMs (and a few ms), whatever the server sends and how slowly. cancel
/// and stop (either may be null) are checked between reads. Any thread.
FetchResult Fetch(const std::string& url, const FetchOptions& options, const std::atomic<bool>* cancel = nullptr,
                  const std::atomic<bool>* stop = nullptr);

/// A few worker threads taking GETs in order. Done runs on the worker that fetched; a job whose
/// cancel flag is set before it starts is dropped without running done.
class Fetcher {
 public:
  using Done = std::function<void(FetchResult&&)>;
  explicit Fetcher(FetchOptions options = {}, int threads = 3);
  /// Drops the jobs not started, stops the requests in flight at their next read and joins the
  /// workers (a connection being opened still takes up to its timeout).
  ~Fetcher();
  Fetcher(const Fetcher&) = delete;
  Fetcher& operator=(const Fetcher&) = delete;

  void Submit(std::string url, std::shared_ptr<std::atomic<bool>> cancel, Done done);
  const FetchOptions& options() const { return options_; }

 private:
  struct Job {
    std::string url;
    std::shared_ptr<std::atomic<bool>> cancel;
    Done done;
  };
  void Work();

  FetchOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
};

}  // namespace ff::host::web
