#pragma once
// The house-ad request and the texts it is made of: the query's escaping, the decoding of the
// landing-page address the page sends back, and the request URL itself. Pure functions.
#include <string>
#include <string_view>

namespace VexoAds {

// Letters, digits, "-._~" and the reserved characters ":/?#[]@!$&'()*+,;=" stay; every other
// byte (space, "%", controls, each byte of a multi-byte UTF-8 character) becomes %XX with
// upper-case hex digits. Reserved characters inside a value are therefore not escaped.
std::string UriEscape(std::string_view text);

// %XX escapes decoded (either case of hex digit); everything else is kept, "+" included. False
// when an escape is cut short or not hex, or the result holds a control character (below 0x20
// or 0x7F): such a value is not an address to open. *out is left as it was then.
bool PercentDecode(std::string_view text, std::string* out);

// The facts the query carries about the device and the app, as they are (unescaped).
struct RequestFacts {
  std::string os, deviceModel, idfa, deviceId, appName, bundle, appVersion;
};

// server + "/get_ads?placementwidth=W&placementheight=H&os=..&devicemodel=..&idfa=..&deviceid=.."
// "&appname=..&bundle=..&appversion=..&publisher_id=P&channel=VEXO-SDK%3AWxH". The device and
// app facts go through UriEscape; the advertising id and the publisher id go as they are.
std::string AdRequestUrl(std::string_view server, std::string_view publisherId, int width, int height,
                         const RequestFacts& facts);

}  // namespace VexoAds
