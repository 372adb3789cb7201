/*
 * Builds the ad request's address and turns escaped text back into plain bytes, keeping no state
 * between calls. The builder sends the device and app facts through the escaper, which decides
 * byte by byte what may stay; decoding is a separate path that gives up at the first bad byte.
 */
#include "crosspromo/request.h"

namespace VexoAds {

namespace {

bool Kept(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case ':': case '/': case '?': case '#': case '[': case ']': case '@':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string UriEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (Kept(c)) {
      out += ch;
    } else {
      out += '%';
      // High four bits first: a space is 0x20, so its digits are 2 and 0, giving "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool PercentDecode(std::string_view text, std::string* out) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: at i = 0, "%4" has size 2 and fails, while "%41" has
      // size 3 and passes.
      if (i + 2 >= text.size()) return false;  // cut short
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so "%0A" is refused like a raw line feed. Where char is signed, a
    // UTF-8 byte of 0x80 or more would be negative and wrongly count as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
    decoded += c;
  }
  if (out) *out = std::move(decoded);
  return true;
}

std::string AdRequestUrl(std::string_view server, std::string_view publisherId, int width, int height,
                         const RequestFacts& f) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  std::string url(server);
  url += "/get_ads?placementwidth=" + w + "&placementheight=" + h;
  url += "&os=" + UriEscape(f.os);
  url += "&devicemodel=" + UriEscape(f.deviceModel);
  url += "&idfa=" + f.idfa;
  url += "&deviceid=" + UriEscape(f.deviceId);
  url += "&appname=" + UriEscape(f.appName);
  url += "&bundle=" + UriEscape(f.bundle);
  url += "&appversion=" + UriEscape(f.appVersion);
  url += "&publisher_id=";
  url += publisherId;
  // The colon is already escaped in the literal, since UriEscape would leave it bare; 320 by 50
  // gives "VEXO-SDK%3A320x50".
  url += "&channel=VEXO-SDK%3A" + w + "x" + h;
  return url;
}

}  // namespace VexoAds
