/*
 * Downloads web resources over HTTP or HTTPS on background threads. Submit queues a job under the
 * mutex and wakes a worker, which takes jobs oldest first, runs Fetch outside the lock and hands
 * the result to the job's callback on the worker's own thread. Fetch can be interrupted through
 * the job's cancel flag or the shared stop flag, which the destructor sets before joining the
 * workers. A job cancelled or stopped before delivery ends without its callback.
 */
#include "host/web/fetcher.h"

#include <httplib.h>

#include <cctype>

#include "host/web/url.h"

namespace ff::host::web {
namespace {

// Reduces a Content-Type value to its bare lower-case type: " Text/HTML ; charset=utf-8" gives
// "text/html". A header without a semicolon is used whole, and an empty one stays empty.
std::string MediaType(const std::string& header) {
  std::string t = header.substr(0, header.find(';'));
  while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
  size_t start = 0;
  while (start < t.size() && std::isspace(static_cast<unsigned char>(t[start]))) ++start;
  t.erase(0, start);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

FetchResult Fetch(const std::string& first, const FetchOptions& o, const std::atomic<bool>* cancelFlag,
                  const std::atomic<bool>* stopFlag) {
  auto cancelled = [&] { return (cancelFlag && cancelFlag->load()) || (stopFlag && stopFlag->load()); };
  FetchResult r;
  std::string url = EncodeForRequest(first);
  for (int hop = 0;; ++hop) {
    // Each hop starts from an empty result, so the body of a redirect reply is not prepended to
    // the next one's.
    r = {};
    r.url = url;
    auto u = ParseHttpUrl(url);
    if (!u) {
      r.error = "not an http or https address";
      return r;
    }
    httplib::Client cli(u->scheme + "://" + u->host + ":" + std::to_string(u->port));
    // Split into seconds and microseconds: 2500 ms becomes 2 and 500000.
    cli.set_connection_timeout(o.connectTimeoutMs / 1000, (o.connectTimeoutMs % 1000) * 1000);
    cli.set_read_timeout(o.readTimeoutMs / 1000, (o.readTimeoutMs % 1000) * 1000);
    cli.set_write_timeout(o.readTimeoutMs / 1000, (o.readTimeoutMs % 1000) * 1000);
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
        u->target, headers, [&](const httplib::Response&) { return !cancelled(); },
        [&](const char* data, size_t len) {
          if (cancelled()) return false;
          // Tested before appending, so the body never exceeds maxBody; one of exactly that size
          // passes.
          if (r.body.size() + len > o.maxBody) {
            tooBig = true;
            return false;
          }
          r.body.append(data, len);
          return true;
        });
    if (!res) {
      r.body.clear();
      // tooBig comes first because httplib sees only that the receiver returned false, whichever
      // reason it had.
      r.error = tooBig ? "the body is over " + std::to_string(o.maxBody) + " bytes"
                       : cancelled() ? "cancelled" : httplib::to_string(res.error());
      return r;
    }
    r.status = res->status;
    r.contentType = MediaType(res->get_header_value("Content-Type"));
    if (!IsRedirect(r.status) || !res->has_header("Location")) return r;
    // With maxRedirects at 2, hops 0, 1 and 2 send three requests, and a redirect in the third
    // reply is the error.
    if (hop >= o.maxRedirects) {
      r.error = "too many redirects";
      return r;
    }
    // A relative Location is resolved against the address of this hop, not the first one.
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
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that no worker can test the wait condition, miss the change and then
    // sleep through the notify.
    stopping_ = true;
    stop_ = true;
    for (Job& j : jobs_)
      if (j.cancel) j.cancel->store(true);
    jobs_.clear();
  }
  wake_.notify_all();
  // Joined after the lock is released, since waking workers must retake it to leave.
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
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.cancel && job.cancel->load()) continue;
    FetchResult r = Fetch(job.url, options_, job.cancel.get(), &stop_);
    if ((job.cancel && job.cancel->load()) || stop_) continue;
    // The mutex is not held here, so a callback may call Submit.
    if (job.done) job.done(std::move(r));
  }
}

}  // namespace ff::host::web
