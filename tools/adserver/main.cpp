// fleetforge-adserver: serves a folder of house ads the way the cross-promotion panel asks for
// them, for trying the panel by hand. Binds 127.0.0.1 unless told otherwise and prints the port.
//
//   fleetforge-adserver --dir content/house_ads [--port 8080] [--host 127.0.0.1]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/adserver/ad_server.h"

namespace {

// A signal handler gets no context of its own, so the server is reached through this global; it is
// null except while main has a server to stop.
ff::adserver::AdServer* g_server = nullptr;
extern "C" void OnSignal(int) {
  if (g_server) g_server->Stop();
}

// Returns 2 for main to pass on as the exit status; --help ignores it and exits 0. A null why
// prints the usage line alone.
int Usage(const char* why) {
  if (why) std::fprintf(stderr, "fleetforge-adserver: %s\n", why);
  std::fprintf(stderr, "usage: fleetforge-adserver --dir DIR [--port N] [--host ADDRESS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, host = "127.0.0.1";
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read it as an
    // option; false when there is none.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--dir") {
      if (!value(dir)) return Usage("--dir needs a folder");
    } else if (a == "--host") {
      if (!value(host)) return Usage("--host needs an address");
    } else if (a == "--port") {
      if (!value(v)) return Usage("--port needs a number");
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // *end rejects trailing text such as 80x. A number too large for long comes back as the
      // largest long and fails the range check.
      if (!end || *end || n < 0 || n > 65535) return Usage("--port takes 0 to 65535");
      port = static_cast<int>(n);
    } else if (a == "--help" || a == "-h") {
      Usage(nullptr);
      return 0;
    } else {
      return Usage(("unknown argument " + a).c_str());
    }
  }
  if (dir.empty()) return Usage("--dir is required");
  ff::adserver::AdServer server(dir);
  // Set before the handlers are installed, so the first signal already finds the server.
  g_server = &server;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  bool ok = server.Run(host, port, [&](int bound) {
    std::printf("fleetforge-adserver: serving %s on http://%s:%d/get_ads\n", dir.c_str(), host.c_str(), bound);
    // Into a pipe, stdout is buffered in full; without the flush a program waiting for the port
    // would not see the line.
    std::fflush(stdout);
  });
  // server is destroyed when main returns; a signal arriving after this finds null and does
  // nothing.
  g_server = nullptr;
  return ok ? 0 : 1;
}
