/*
 * Serves GET requests out of one folder: a handler records the request, has FileInside turn its
 * path into a checked file name, reads that file whole and answers with a type picked from its
 * extension. Start and Run both go through Impl::Bind, which installs the routes before it takes
 * the port, and differ in the thread that then listens. Handlers run on the server's threads, so
 * the request list they share with callers is touched under the mutex.
 */
#include "host/adserver/ad_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/log.h"

namespace ff::adserver {
namespace fs = std::filesystem;

namespace {

// One pass, so "%2e%2e" becomes ".." while "%252e" becomes "%2e" and no further. A '%' without two
// hex digits after it is kept as written: "50%" stays "50%".
std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The length test comes first so that s[i + 2] exists. With both digits checked, stoi below
    // can't throw.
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

// out is left as it was when the file can't be opened. Binary mode keeps pictures byte for byte.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

}  // namespace

std::string FileInside(const std::string& dir, const std::string& requestPath) {
  std::string rel = Decode(requestPath);
  // The file system would end the name at a zero byte and open something other than what is
  // checked here.
  if (rel.find('\0') != std::string::npos) return {};
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  if (rel.empty()) return {};
  fs::path p(rel);
  // A root name such as "C:" would make root / p drop the root.
  if (p.is_absolute() || p.has_root_name()) return {};
  // Refuses ".." anywhere, even in "a/../b.png", which would stay inside. Names like "a..b" pass,
  // since whole parts are compared.
  for (const auto& part : p)
    if (part == "..") return {};
  std::error_code ec;
  fs::path root = fs::canonical(dir, ec);
  if (ec) return {};
  fs::path full = fs::canonical(root / p, ec);  // links resolved: one pointing out is refused below
  if (ec || !fs::is_regular_file(full, ec)) return {};
  // Compares part by part, not as text: for root /srv/ads the file /srv/ads-old/x differs at
  // "ads-old" and is refused, though its text begins with the root's.
  auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (r != root.end()) return {};
  return full.string();
}

struct AdServer::Impl {
  std::string dir;
  httplib::Server server;
  std::thread thread;
  int port = -1;
  mutable std::mutex mutex;
  std::vector<std::string> requests;

  void Record(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(req.target);
  }

  void Routes() {
    // Registered before the catch-all below, which matches this path too; the first matching route
    // answers.
    server.Get("/get_ads", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      std::string page;
      if (req.has_param("placementwidth") && req.has_param("placementheight")) {
        // Sizes 320 and 50 ask for "ad_320x50.html". The values come from the request, so the name
        // passes FileInside like any other; a refused or absent one falls back to index.html.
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
      // Taken from the raw target because FileInside decodes for itself: "/a%20b.png?v=2" gives
      // "/a%20b.png".
      std::string rawPath = req.target.substr(0, req.target.find('?'));
      std::string decoded = Decode(rawPath);
      bool climbs = false;
      // Picks the status alone, 403 or 404; the refusal is FileInside's. A link that leads out
      // holds no ".." and so gets 404.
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

  // Leaves port at the bound number or -1. A wanted port of 0 or less takes any free one.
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
    }
    return port;
  }
};

AdServer::AdServer(std::string dir) : impl_(std::make_unique<Impl>()) { impl_->dir = std::move(dir); }

// The thread uses impl_ and must be joined before impl_ goes; destroying a joinable std::thread
// ends the program.
AdServer::~AdServer() { Stop(); }

int AdServer::Start(const std::string& host, int port) {
  if (impl_->Bind(host, port) < 0) return -1;
  // Binding was done on the caller's thread, so the port is already known and a failure never
  // starts a thread.
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  // 0.11 has no wait-until-ready: poll until the loop accepts.
  for (int i = 0; i < 500 && !impl_->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The wait ends after 500 polls of 2 ms, about a second, and the port is returned either way.
  return impl_->port;
}

bool AdServer::Run(const std::string& host, int port, const std::function<void(int)>& onBound) {
  if (impl_->Bind(host, port) < 0) return false;
  // Runs before the accept loop starts, so a slow callback delays the first answer.
  if (onBound) onBound(impl_->port);
  return impl_->server.listen_after_bind();
}

// Stops the loop first, as join would otherwise wait forever. After Run there is no thread to
// join, and a second call finds none either.
void AdServer::Stop() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

int AdServer::port() const { return impl_->port; }

std::vector<std::string> AdServer::Requests() const {
  // Returns a copy made under the lock, since handlers may be appending meanwhile.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace ff::adserver
