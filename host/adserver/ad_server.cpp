/*
 * Serves ad pages and the files beside them from one folder over HTTP, with limits on time, size
 * and requests per connection. Start and Run both go through Bind; Start then accepts on a thread
 * of its own, while Run blocks its caller. Each connection is read through a GuardedStream, which
 * collects a request's head before httplib parses it. The handlers note the target and find their
 * file through FileInside. They run on pool threads, so the request log they share with Requests
 * and RequestCount sits behind a mutex.
 */
#include "host/adserver/ad_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/log.h"

namespace ff::adserver {
namespace fs = std::filesystem;

namespace {

// Undoes percent escapes in a single pass: "%2F" becomes "/", and "%252e" becomes "%2e", not ".".
// An incomplete or non-hex escape is copied as it stands, and so is "+".
std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

const char* ContentType(const fs::path& p) {
  std::string e = p.extension().string();
  // The case of the extension does not matter: "A.JPG" counts as a JPEG. The cast is needed
  // because tolower is undefined for negative char values.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (e == ".html" || e == ".htm") return "text/html; charset=utf-8";
  if (e == ".css") return "text/css; charset=utf-8";
  if (e == ".png") return "image/png";
  if (e == ".jpg" || e == ".jpeg") return "image/jpeg";
  if (e == ".gif") return "image/gif";
  if (e == ".svg") return "image/svg+xml";
  if (e == ".txt") return "text/plain; charset=utf-8";
  if (e == ".json") return "application/json";
  return "application/octet-stream";
}

// Loads the whole file into memory; out is left untouched when the file cannot be opened.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

using Clock = std::chrono::steady_clock;

// True when fd is ready for events within ms (negative: already late).
bool Ready(int fd, short events, long long ms) {
  // poll takes a negative timeout as "wait for ever", so a deadline already passed must end here.
  if (ms < 0) return false;
  pollfd p{fd, events, 0};
  for (;;) {
    // The cap keeps the value within poll's int; a wait that reaches it counts as not ready. An
    // interrupted wait starts over with the same ms.
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(ms, 60'000)));
    if (r < 0 && errno == EINTR) continue;
    // Errors and hang-ups count as ready too; the recv or send that follows reports them.
    return r > 0;
  }
}

// Rounds towards zero: a deadline missed by less than a millisecond gives 0, which still allows
// one poll without waiting.
long long MsUntil(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
}

// The connection as httplib reads it, with the next request's head buffered whole first: the
// library reads headers without a total size or time, so a client could feed it without end.
class GuardedStream final : public httplib::Stream {
 public:
  enum class Head { Ready, Closed, TooLarge, TooSlow };

  GuardedStream(int sock, const ServerLimits& limits) : sock_(sock), limits_(limits) {}

  // Buffers the next request's line and headers: the first byte within the idle time, the rest
  // within the head time and size.
  Head ReadHead() {
    Clock::time_point deadline = Clock::now() + limits_.idleTime;
    // Bytes left over from the previous read may already begin the next request; the head time
    // then applies at once.
    bool started = Pending() > 0;
    if (started) deadline = Clock::now() + limits_.headTime;
    char chunk[4096];
    for (;;) {
      const size_t end = HeadEnd();
      // The size is checked for a complete head too, since one chunk can bring both the blank line
      // and too many bytes.
      if (end != std::string_view::npos) return end <= limits_.headBytes ? Head::Ready : Head::TooLarge;
      if (Pending() > limits_.headBytes) return Head::TooLarge;
      // The deadline covers the whole head, so a client sending byte by byte does not extend it.
      // Silence before the first byte is a plain close; silence after it is TooSlow and gets an
      // answer.
      if (!Ready(sock_, POLLIN, MsUntil(deadline))) return started ? Head::TooSlow : Head::Closed;
      ssize_t n = ::recv(sock_, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Head::Closed;
      buf_.append(chunk, static_cast<size_t>(n));
      if (!started) {
        started = true;
        deadline = Clock::now() + limits_.headTime;
      }
    }
  }

  // Answers without the library (the head never reached it) and closes the sending side.
  void Refuse(int status, const char* reason) {
    std::string body = std::string(reason) + "\n";
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    // send may take only part of the data, so go on from where it stopped; a failure gives up
    // without draining.
    for (size_t sent = 0; sent < out.size();) {
      ssize_t n = write(out.data() + sent, out.size() - sent);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    ::shutdown(sock_, SHUT_WR);
    // Read what the client is still sending for a while, so closing does not reset the
    // connection before the client has read the answer; nothing of it is kept.
    const Clock::time_point until = Clock::now() + limits_.headTime;
    char sink[16384];
    while (Ready(sock_, POLLIN, MsUntil(until)) && ::recv(sock_, sink, sizeof sink, 0) > 0) {
    }
  }

  // Buffered bytes must count: they have already left the socket, so poll would not report them.
  bool is_readable() const override { return Pending() > 0 || Ready(sock_, POLLIN, limits_.idleTime.count()); }
  bool is_writable() const override { return Ready(sock_, POLLOUT, limits_.headTime.count()); }

  // Hands out the buffered bytes first, which may include the start of a body that came with the
  // head, then reads the socket directly. One call never mixes the two, so it may return less than
  // size.
  ssize_t read(char* ptr, size_t size) override {
    if (Pending() > 0) {
      size_t n = std::min(size, Pending());
      std::memcpy(ptr, buf_.data() + start_, n);
      start_ += n;
      // All consumed: start again at the front, so the buffer does not grow over a long
      // connection.
      if (start_ == buf_.size()) {
        buf_.clear();
        start_ = 0;
      }
      return static_cast<ssize_t>(n);
    }
    if (!Ready(sock_, POLLIN, limits_.headTime.count())) return -1;
    for (;;) {
      ssize_t n = ::recv(sock_, ptr, size, 0);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    for (;;) {
      // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE,
      // which ends the process by default.
      ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  size_t Pending() const { return buf_.size() - start_; }

  // Bytes of the buffered head up to its blank line, or npos while it is incomplete.
  size_t HeadEnd() const {
    // Lines may end in CRLF or a bare LF, and the earlier blank line wins. "GET / HTTP/1.1" is 14
    // characters, so the head ends at 18 with CRLF and at 16 with LF.
    std::string_view rest(buf_.data() + start_, Pending());
    const size_t crlf = rest.find("\r\n\r\n");
    const size_t lf = rest.find("\n\n");
    if (crlf == std::string_view::npos && lf == std::string_view::npos) return std::string_view::npos;
    // When one form is absent, its place is taken by the other's end, so npos never enters the
    // sum.
    return std::min(crlf == std::string_view::npos ? lf + 2 : crlf + 4, lf == std::string_view::npos ? crlf + 4 : lf + 2);
  }

  // Looks up one end of the connection. On failure, or for a family other than IPv4 and IPv6, ip
  // stays empty and port 0.
  void Address(bool peer, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    auto* sa = reinterpret_cast<sockaddr*>(&a);
    ip.clear();
    port = 0;
    if ((peer ? ::getpeername(sock_, sa, &len) : ::getsockname(sock_, sa, &len)) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  int sock_;
  // A reference: the limits must outlive the stream.
  const ServerLimits& limits_;
  std::string buf_;
  // Index in buf_ of the first byte not yet handed out.
  size_t start_ = 0;
};

// httplib's server with each connection read through a GuardedStream.
class GuardedServer final : public httplib::Server {
 public:
  explicit GuardedServer(const ServerLimits& limits) : limits_(limits) {
    // At least one worker, or no connection would be served.
    const size_t workers = std::max<size_t>(1, limits.workers);
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // Request bodies are held to the same size as heads.
    set_payload_max_length(limits.headBytes);
  }

  // The library listens with a backlog of 5: a burst of connections past it waits a second for
  // the client's retry. Listening again on the bound socket widens the queue.
  void WidenBacklog() { ::listen(svr_sock_, 256); }

 private:
  // Takes the place of the library's loop over one connection: collect a head, let the library
  // handle that request, repeat. It owns the socket and closes it on the way out, whichever way
  // the loop ended.
  bool process_and_close_socket(socket_t sock) override {
    GuardedStream strm(sock, limits_);
    bool ok = false;
    // With a limit of 3, left runs 3, 2, 1; at 1 the library is told that this is the last
    // request. A limit of 0 still serves one.
    for (size_t left = std::max<size_t>(1, limits_.requestsPerConnection); left > 0 && is_running(); --left) {
      const GuardedStream::Head head = strm.ReadHead();
      if (head == GuardedStream::Head::TooLarge) {
        strm.Refuse(431, "Request Header Fields Too Large");
        break;
      }
      if (head == GuardedStream::Head::TooSlow) {
        strm.Refuse(408, "Request Timeout");
        break;
      }
      // Closed: nobody is waiting for an answer, so none is sent.
      if (head != GuardedStream::Head::Ready) break;
      bool closed = false;
      ok = process_request(strm, left == 1, closed, nullptr);
      if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  const ServerLimits& limits_;
};

}  // namespace

// Maps a request path, still percent-encoded, to an existing regular file below dir. An empty
// result covers every refusal as well as a missing file, so callers cannot tell them apart.
std::string FileInside(const std::string& dir, const std::string& requestPath) {
  std::string rel = Decode(requestPath);
  // A decoded "%00" would cut the path short once it reaches the system as a C string.
  if (rel.find('\0') != std::string::npos) return {};
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  if (rel.empty()) return {};
  fs::path p(rel);
  if (p.is_absolute() || p.has_root_name()) return {};
  // Compares whole path parts: "a/../b" is refused, while a file named "a..b" passes.
  for (const auto& part : p)
    if (part == "..") return {};
  std::error_code ec;
  fs::path root = fs::canonical(dir, ec);
  if (ec) return {};
  fs::path full = fs::canonical(root / p, ec);  // links resolved: one pointing out is refused below
  if (ec || !fs::is_regular_file(full, ec)) return {};
  // Part by part rather than as text: with root /srv/ads, the file /srv/ads-old/x shares the
  // leading characters but differs at the second part, so root is not used up and the file is
  // refused.
  auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (r != root.end()) return {};
  return full.string();
}

struct AdServer::Impl {
  explicit Impl(ServerLimits l) : limits(l), server(limits) {}

  std::string dir;
  // Must stay declared before server, which keeps a reference to it; members are built in this
  // order and destroyed in reverse.
  const ServerLimits limits;
  GuardedServer server;
  std::thread thread;
  int port = -1;
  // Guards recent and count.
  mutable std::mutex mutex;
  std::deque<std::string> recent;  // the last limits.recentTargets targets
  size_t count = 0;

  void Record(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex);
    ++count;
    // Must come before the trimming: with a limit of 0 the size test would hold for an empty
    // deque, and pop_front on that is undefined. The count goes on regardless.
    if (limits.recentTargets == 0) return;
    // With a limit of 2, the targets a, b, c leave b and c in the list and a count of 3.
    if (recent.size() >= limits.recentTargets) recent.pop_front();
    recent.push_back(req.target);
  }

  void Routes() {
    // Registered before the catch-all below, because httplib takes the first pattern that matches.
    server.Get("/get_ads", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      std::string page;
      if (req.has_param("placementwidth") && req.has_param("placementheight")) {
        // A request for 320 by 50 looks for ad_320x50.html. The values come from the client, so
        // the name goes through FileInside like a path; without such a file the index page is
        // served.
        page = FileInside(dir, "ad_" + req.get_param_value("placementwidth") + "x" +
                                   req.get_param_value("placementheight") + ".html");
      }
      if (page.empty()) page = FileInside(dir, "index.html");
      std::string body;
      if (page.empty() || !ReadFile(page, body)) {
        res.status = 404;
        res.set_content("no ad\n", "text/plain; charset=utf-8");
        return;
      }
      res.set_content(body, "text/html; charset=utf-8");
    });
    server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      // The raw target without its query, not httplib's decoded path: FileInside decodes by
      // itself, and a second decoding would change names holding a literal "%".
      std::string rawPath = req.target.substr(0, req.target.find('?'));
      std::string decoded = Decode(rawPath);
      // Only chooses between 403 and 404; the refusal itself is FileInside's. A link leading out
      // of the folder therefore answers 404.
      bool climbs = false;
      for (const auto& part : fs::path(decoded)) climbs = climbs || part == "..";
      std::string file = FileInside(dir, rawPath);
      std::string body;
      if (file.empty() || !ReadFile(file, body)) {
        res.status = climbs ? 403 : 404;
        res.set_content(climbs ? "outside the ad folder\n" : "not found\n", "text/plain; charset=utf-8");
        return;
      }
      res.set_content(body, ContentType(file));
    });
  }

  // Returns the bound port, or -1 after logging the reason. A wanted port of 0 or less lets the
  // system choose one.
  int Bind(const std::string& host, int wanted) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      Log::Error("adserver: \"" + dir + "\" is not a folder");
      return -1;
    }
    Routes();
    if (wanted > 0) port = server.bind_to_port(host.c_str(), wanted) ? wanted : -1;
    else port = server.bind_to_any_port(host.c_str());
    if (port <= 0) {
      Log::Error("adserver: cannot bind " + host + ":" + std::to_string(wanted));
      port = -1;
      return port;
    }
    // Needs the socket that binding has just created.
    server.WidenBacklog();
    return port;
  }
};

AdServer::AdServer(std::string dir, ServerLimits limits) : impl_(std::make_unique<Impl>(limits)) {
  impl_->dir = std::move(dir);
}

AdServer::~AdServer() { Stop(); }

// Returns once the accept loop runs, or after 500 waits of 2 ms, about a second, whether it runs
// or not. Not to be called again before Stop: assigning to a std::thread that is still joinable
// ends the program.
int AdServer::Start(const std::string& host, int port) {
  if (impl_->Bind(host, port) < 0) return -1;
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // 0.11 has no wait-until-ready: poll until the loop accepts.
  for (int i = 0; i < 500 && !impl_->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return impl_->port;
}

bool AdServer::Run(const std::string& host, int port, const std::function<void(int)>& onBound) {
  if (impl_->Bind(host, port) < 0) return false;
  // The socket already listens here, so a client told of the port can connect and waits in the
  // queue until accepting starts.
  if (onBound) onBound(impl_->port);
  return impl_->server.listen_after_bind();
}

void AdServer::Stop() {
  impl_->server.stop();
  // The accept loop uses impl_, so it must have ended before the destructor frees that. After Run,
  // or on a second Stop, there is no thread to join.
  if (impl_->thread.joinable()) impl_->thread.join();
}

int AdServer::port() const { return impl_->port; }

std::vector<std::string> AdServer::Requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Copied under the lock, oldest first, so the caller's list stays as it is while requests keep
  // coming in.
  return {impl_->recent.begin(), impl_->recent.end()};
}

size_t AdServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->count;
}

}  // namespace ff::adserver
