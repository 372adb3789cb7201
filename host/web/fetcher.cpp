/*
 * Runs blocking GETs that follow redirects themselves, and a pool of workers that feeds queued
 * addresses through them. Each load has one Deadline spanning all its hops; its watcher thread
 * shuts the current socket down when time runs out, while the httplib callbacks check cancellation
 * and time as data arrives. Submit queues a job under the mutex, a worker takes it, fetches with
 * the lock released and hands the result to the job's callback. Destruction raises the stop flags
 * first and joins the workers last.
 */
#include "host/web/fetcher.h"

#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "host/web/url.h"

namespace ff::host::web {
namespace {

// Reduces a Content-Type value to its bare type: "Text/HTML ; charset=utf-8" gives "text/html".
// Without a semicolon find returns npos and the whole value is kept; an empty header stays empty.
// The unsigned char casts matter because the cctype functions are undefined for negative values.
std::string MediaType(const std::string& header) {
  std::string t = header.substr(0, header.find(';'));
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  size_t start = 0;
  while (start < t.size() && std::isspace(static_cast<unsigned char>(t[start]))) ++start;
  t.erase(0, start);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// Other 3xx codes, such as 304, count as final answers.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

using Clock = std::chrono::steady_clock;

// Shuts the load's connection down when its time is up, whatever httplib is waiting for (a
// header line, a body chunk, a TLS record): its own timeouts are per read. The watched socket is
// a duplicate of httplib's, so the shutdown can never reach a descriptor reused after it closed.
class Deadline {
 public:
  explicit Deadline(Clock::time_point at) : at_(at), watcher_([this] { Wait(); }) {}
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    watcher_.join();
    Release();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // The socket httplib just made for the next hop.
  void Watch(int socket) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (watched_ >= 0) ::close(watched_);
    watched_ = ::dup(socket);
    // Time may run out between two hops, when there is no socket to shut down. The watcher has
    // ended by then, so a socket arriving late is shut down here.
    if (passed_ && watched_ >= 0) ::shutdown(watched_, SHUT_RDWR);
  }
  // The hop is over.
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (watched_ >= 0) ::close(watched_);
    watched_ = -1;
  }
  bool Passed() const { return Clock::now() >= at_; }
  // What is left, at least 1 ms (httplib reads 0 as no timeout).
  int LeftMs(int cap) const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 1, cap));
  }

 private:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // True means the destructor set done_ in time. Either way the lock is held again on return, so
    // Release cannot close the descriptor while it is being shut down below.
    if (wake_.wait_until(lock, at_, [this] { return done_; })) return;
    passed_ = true;
    if (watched_ >= 0) ::shutdown(watched_, SHUT_RDWR);
  }

  const Clock::time_point at_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false, passed_ = false;
  int watched_ = -1;
  // Declared last so that everything Wait uses is initialised before the thread starts.
  std::thread watcher_;
};

}  // namespace

FetchResult Fetch(const std::string& first, const FetchOptions& o, const std::atomic<bool>* cancelFlag,
                  const std::atomic<bool>* stopFlag) {
  auto cancelled = [&] { return (cancelFlag && cancelFlag->load()) || (stopFlag && stopFlag->load()); };
  FetchResult r;
  Deadline deadline(Clock::now() + std::chrono::milliseconds(std::max(o.totalTimeoutMs, 1)));
  const std::string late = "no whole answer within " + std::to_string(o.totalTimeoutMs) + " ms";
  std::string url = EncodeForRequest(first);
  for (int hop = 0;; ++hop) {
    // Starts each hop clean, so a redirect's own body and type never mix with the next answer.
    r = {};
    r.url = url;
    auto u = ParseHttpUrl(url);
    if (!u) {
      r.error = "not an http or https address";
      return r;
    }
    httplib::Client cli(u->scheme + "://" + u->host + ":" + std::to_string(u->port));
    if (deadline.Passed()) {
      r.error = late;
      return r;
    }
    // Worked out anew for each hop: with 1500 ms of the total left and a cap of 3000, connecting
    // gets 1500 ms, passed on as 1 s and 500000 µs.
    const int connectMs = deadline.LeftMs(o.connectTimeoutMs), readMs = deadline.LeftMs(o.readTimeoutMs);
    cli.set_connection_timeout(connectMs / 1000, (connectMs % 1000) * 1000);
    cli.set_read_timeout(readMs / 1000, (readMs % 1000) * 1000);
    cli.set_write_timeout(readMs / 1000, (readMs % 1000) * 1000);
    cli.set_socket_options([&deadline](socket_t s) { deadline.Watch(s); });
    cli.set_follow_location(false);  // followed here, counted and resolved against the page
    // The address was encoded above by the web view's own rule; httplib's would re-escape
    // characters the game meant to send as they stand.
    cli.set_url_encode(false);
    cli.set_keep_alive(false);
    cli.enable_server_certificate_verification(true);
    if (!o.caFile.empty()) cli.set_ca_cert_path(o.caFile);

    bool tooBig = false;
    httplib::Headers headers{{"User-Agent", "Fleetforge-WebView/1"}, {"Accept", "text/html, image/*;q=0.9, */*;q=0.5"}};
    auto res = cli.Get(
        u->target, headers, [&](const httplib::Response&) { return !cancelled() && !deadline.Passed(); },
        [&](const char* data, size_t len) {
          if (cancelled() || deadline.Passed()) return false;
          // Checked before appending, so the body never grows past maxBody; one of exactly that
          // size is accepted.
          if (r.body.size() + len > o.maxBody) {
            tooBig = true;
            return false;
          }
          r.body.append(data, len);
          return true;
        });
    // The duplicate keeps the connection open even after httplib closes its own descriptor, so it
    // is dropped as soon as the hop ends.
    deadline.Release();
    if (!res) {
      r.body.clear();
      // Our own reasons come first, since a callback returning false reaches httplib only as a
      // generic cancellation.
      r.error = tooBig ? "the body is over " + std::to_string(o.maxBody) + " bytes"
                : cancelled()       ? "cancelled"
                : deadline.Passed() ? late
                                    : httplib::to_string(res.error());
      return r;
    }
    r.status = res->status;
    r.contentType = MediaType(res->get_header_value("Content-Type"));
    if (!IsRedirect(r.status) || !res->has_header("Location")) return r;
    // With maxRedirects at 4, hops 0 to 3 may redirect and hop 4 must be final: five requests at
    // most.
    if (hop >= o.maxRedirects) {
      r.error = "too many redirects";
      return r;
    }
    std::string next = Resolve(url, res->get_header_value("Location"));
    if (!ParseHttpUrl(next)) {
      r.error = "redirect to a non-web address";
      return r;
    }
    url = EncodeForRequest(next);
  }
}

Fetcher::Fetcher(FetchOptions options, int threads) : options_(std::move(options)) {
  for (int i = 0; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { Work(); });
}

Fetcher::~Fetcher() {
  {
    // Changed under the mutex so that a worker about to wait cannot miss the wake-up. stop_
    // reaches the fetches already running, whose jobs have left the queue.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    stop_ = true;
    for (Job& j : jobs_)
      if (j.cancel) j.cancel->store(true);
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

void Fetcher::Submit(std::string url, std::shared_ptr<std::atomic<bool>> cancel, Done done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    jobs_.push_back({std::move(url), std::move(cancel), std::move(done)});
  }
  wake_.notify_one();
}

void Fetcher::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Tested before the queue, so stopping wins over jobs still waiting.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.cancel && job.cancel->load()) continue;
    FetchResult r = Fetch(job.url, options_, job.cancel.get(), &stop_);
    // A job cancelled during its fetch also ends without its callback, even if the answer arrived
    // whole.
    if ((job.cancel && job.cancel->load()) || stop_) continue;
    // Called without the mutex, so the callback may Submit again. It must not destroy this
    // Fetcher, whose destructor joins the very thread it runs on.
    if (job.done) job.done(std::move(r));
  }
}

}  // namespace ff::host::web
