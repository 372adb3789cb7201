/*
 * Takes web addresses apart and puts them together by scanning string views by hand. ParseHttpUrl
 * splits an address, and Resolve uses that split to join a relative href to its base, with
 * CleanPath folding the dot segments. SchemeOf alone decides what counts as a scheme, for parsing,
 * resolving and messages alike. ParseHttpUrl, Resolve and MessageOf cut the fragment before
 * anything else, whereas SchemeOf and EncodeForRequest take their input as it comes. Results own
 * their text, so they may outlive the views passed in.
 */
#include "host/web/url.h"

#include <cctype>
#include <vector>

namespace ff::host::web {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 0x7F can be as plain char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view StripFragment(std::string_view s) {
  size_t hash = s.find('#');
  return hash == std::string_view::npos ? s : s.substr(0, hash);
}

// Removes . and .. segments of an absolute path (RFC 3986, 5.2.4); the query is left alone.
std::string CleanPath(std::string_view target) {
  size_t q = target.find('?');
  std::string_view path = target.substr(0, q);
  std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q);
  std::vector<std::string_view> parts;
  // Starts behind the leading '/', which Resolve guarantees. "/a/b/../c" collects a and b, drops b
  // at "..", adds c and gives "/a/c".
  size_t i = 1;
  bool trailing = false;
  // With <= a path ending in '/' still yields a last, empty segment, so "/a/" keeps its slash.
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    std::string_view seg = path.substr(i, slash == std::string_view::npos ? std::string_view::npos : slash - i);
    trailing = false;
    if (seg == "..") {
      // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
      trailing = true;
    } else if (seg == ".") {
      trailing = true;
    } else {
      parts.push_back(seg);
    }
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '/';
    out += p;
  }
  // A final "." or ".." names a directory, so "/a/b/.." ends as "/a/", not "/a".
  if (out.empty() || trailing) out += '/';
  out += query;
  return out;
}

}  // namespace

std::string SchemeOf(std::string_view url) {
  size_t i = 0;
  while (i < url.size()) {
    char c = url[i];
    if (c == ':') return i > 0 ? Lower(url.substr(0, i)) : std::string{};
    bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
              (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    // A '/' or '?' ahead of the first colon ends the search, so "a/b:c" counts as relative.
    if (!ok) return {};
    ++i;
  }
  return {};
}

std::optional<Url> ParseHttpUrl(std::string_view in) {
  std::string_view url = StripFragment(in);
  Url u;
  u.scheme = SchemeOf(url);
  if (u.scheme != "http" && u.scheme != "https") return std::nullopt;
  std::string_view rest = url.substr(u.scheme.size() + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in ad addresses
  std::string_view host = authority;
  u.port = u.scheme == "https" ? 443 : 80;
  size_t colon = authority.rfind(':');
  // A colon with a ']' after it belongs to a bracketed IPv6 host: "[::1]" has no port,
  // "[::1]:8080" has one. The host keeps its brackets.
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    std::string_view digits = authority.substr(colon + 1);
    // Five digits at most keep the sum below 100000, so the int cannot overflow before the range
    // check.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : digits) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    u.port = port;
  }
  if (host.empty()) return std::nullopt;
  u.host = Lower(host);
  u.target = target.empty() ? "/" : std::string(target);
  if (u.target[0] == '?') u.target.insert(0, "/");
  return u;
}

std::string Resolve(std::string_view base, std::string_view hrefIn) {
  std::string_view href = StripFragment(hrefIn);
  if (!SchemeOf(href).empty()) return std::string(href);
  auto b = ParseHttpUrl(base);
  if (!b) return std::string(href);
  std::string origin = b->scheme + "://" + b->host;
  if (b->port != (b->scheme == "https" ? 443 : 80)) origin += ":" + std::to_string(b->port);
  // Must be tested before the single '/' below, which would take the other host's name for a path.
  if (href.substr(0, 2) == "//") return b->scheme + ":" + std::string(href);
  if (href.empty()) return origin + b->target;
  if (href[0] == '/') return origin + CleanPath(href);
  std::string_view basePath = std::string_view(b->target).substr(0, b->target.find('?'));
  if (href[0] == '?') return origin + std::string(basePath) + std::string(href);
  // Keeps the base path up to its last '/': for "/a/b.html" and "../c.png", "/a/../c.png" is
  // cleaned to "/c.png".
  std::string dir(basePath.substr(0, basePath.rfind('/') + 1));
  return origin + CleanPath(dir + std::string(href));
}

std::string EncodeForRequest(std::string_view url) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    unsigned char c = static_cast<unsigned char>(ch);
    // '%' is not listed, so "%20" does not turn into "%2520".
    bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' ||
                  c == '`' || c == '{' || c == '|' || c == '}';
    if (escape) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

WebMessage MessageOf(std::string_view in) {
  std::string_view url = StripFragment(in);
  WebMessage m;
  m.scheme = SchemeOf(url);
  std::string_view rest = url.substr(m.scheme.empty() ? 0 : m.scheme.size() + 1);
  if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
  size_t q = rest.find('?');
  m.path = std::string(rest.substr(0, q));
  if (q == std::string_view::npos) return m;
  std::string_view query = rest.substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string name(pair.substr(0, eq));
      // Only the first '=' separates, so "k=a=b" maps k to "a=b".
      m.args[name] = eq == std::string_view::npos ? std::string{} : std::string(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return m;
}

}  // namespace ff::host::web
