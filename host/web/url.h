#pragma once
// Addresses as the web view handles them: split into parts, resolved against a page, made safe
// for a request line, and turned into scheme messages. Pure functions, any thread.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web_view.h"

namespace ff::host::web {

struct Url {
  std::string scheme;  // lower case, without ':'
  std::string host;    // without the port
  int port = 0;        // the scheme's default when the address gives none
  std::string target;  // path and query as written ("/" when empty), without the fragment
};

/// An http or https address split up; nullopt for anything else or a malformed one (no host,
/// a bad port).
std::optional<Url> ParseHttpUrl(std::string_view url);
/// The scheme of url in lower case ("" when it has none, e.g. a relative address).
std::string SchemeOf(std::string_view url);
/// href taken relative to the page at base (absolute, scheme-relative, root-relative, relative
/// with . and .. segments, query-only); fragments are dropped. An address with a scheme of its own
/// comes back as it stands.
std::string Resolve(std::string_view base, std::string_view href);
/// The web view's own encoding of an address before it is requested: bytes that cannot stand in
/// a request line (controls, space, non-ASCII, " < > \ ^ ` { | }) become %XX (upper case); every
/// other byte, existing escapes included, is kept, so an address the game already escaped reaches
/// the server byte for byte.
std::string EncodeForRequest(std::string_view url);
/// scheme://path?a=1&b (or scheme:path?...) as a message: the path is what stands between the
/// scheme's "//" and the query, the arguments are the query's name=value pairs as written (not
/// decoded; a name without '=' maps to ""; a later duplicate wins). The fragment is dropped.
WebMessage MessageOf(std::string_view url);

}  // namespace ff::host::web
