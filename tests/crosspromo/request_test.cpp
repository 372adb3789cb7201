// The ad request's texts: the query escaping, the landing page's decoding and the URL itself.
#include "crosspromo/request.h"

#include <gtest/gtest.h>

#include <string>

namespace fftest {
namespace {

using VexoAds::AdRequestUrl;
using VexoAds::PercentDecode;
using VexoAds::RequestFacts;
using VexoAds::UriEscape;

TEST(UriEscape, KeepsUnreservedAndReservedAndEscapesTheRestAsUpperCaseUtf8Bytes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"Phone 7 (Lite)", "Phone%207%20(Lite)"},
      {"AZaz09-._~", "AZaz09-._~"},
      {":/?#[]@!$&'()*+,;=", ":/?#[]@!$&'()*+,;="},
      {"100%", "100%25"},
      {"%41", "%2541"},  // an escape already there is escaped again
      {"a b", "a%20b"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"\t\n\x7f", "%09%0A%7F"},
      {"\xc3\xa9", "%C3%A9"},                   // é
      {"\xe2\x82\xac", "%E2%82%AC"},            // €
      {"\xf0\x9f\x9a\x80", "%F0%9F%9A%80"},     // 🚀
      {"Linux 6.1 (Debian GNU/Linux 12)", "Linux%206.1%20(Debian%20GNU/Linux%2012)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UriEscape(c.in), c.out) << c.in;
  // The length is given because a string built from the literal alone would stop at the NUL. The
  // escaper has to go by the string's size: the zero byte becomes %00 and the b after it is still
  // there.
  EXPECT_EQ(UriEscape(std::string("a\0b", 3)), "a%00b");
}

// Decoding can fail at two points: on an escape that is cut short or has a digit that is not hex,
// and on a well-formed one that yields a control character, such as %0A or %7F.
TEST(PercentDecode, DecodesEscapesOfEitherCaseAndRefusesBrokenOnes) {
  struct Case {
    const char* in;
    bool ok;
    // Compared only when ok is true; the refused rows leave it empty.
    const char* out;
  };
  const Case cases[] = {
      {"https%3A%2F%2Fplay.example.com%2Fstore%3Fid%3Dcom.other.game", true,
       "https://play.example.com/store?id=com.other.game"},
      {"http%3a%2f%2fa.example", true, "http://a.example"},
      {"no+escapes here", true, "no+escapes here"},  // "+" is not a space here
      {"%C3%A9t%C3%A9", true, "\xc3\xa9t\xc3\xa9"},
      {"%252F", true, "%2F"},  // decoded once
      {"", true, ""},
      {"100%", false, ""},
      {"%4", false, ""},
      {"%G1", false, ""},
      {"%1G", false, ""},
      {"http%3A%2F%2Fa%0A.example", false, ""},  // a line break in an address
      {"%00", false, ""},
      {"%7F", false, ""},
  };
  for (const Case& c : cases) {
    // A text that no row decodes to. It shows that a refusal neither clears nor half fills the
    // output, and that decoding an empty input really stores an empty string.
    std::string out = "untouched";
    EXPECT_EQ(PercentDecode(c.in, &out), c.ok) << c.in;
    EXPECT_EQ(out, c.ok ? c.out : "untouched") << c.in;
  }
}

// The facts are raw, so the spaces in os and deviceModel show that AdRequestUrl does the escaping
// itself.
RequestFacts Facts() {
  RequestFacts f;
  f.os = "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))";
  f.deviceModel = "Phone 7 (Lite)";
  f.idfa = "38400000-8cf0-11bd-b23e-10b96e40000d";
  f.deviceId = "1f0c2d3e-4a5b-4c6d-8e7f-001122334455";
  f.appName = "Fleetforge";
  f.bundle = "com.fleetforge.game";
  f.appVersion = "0.1.0";
  return f;
}

// The colon in the channel is expected as %3A although UriEscape keeps colons, so passing the
// plain channel text through UriEscape would not give this result.
TEST(AdRequestUrl, CarriesThePlacementTheFactsAndTheChannelInItsOrder) {
  const std::string url = AdRequestUrl("https://ads.example.com", "pub-7", 320, 50, Facts());
  EXPECT_EQ(url,
            "https://ads.example.com/get_ads?placementwidth=320&placementheight=50"
            "&os=Linux%206.1.0%20(Debian%20GNU/Linux%2012%20(bookworm))"
            "&devicemodel=Phone%207%20(Lite)"
            "&idfa=38400000-8cf0-11bd-b23e-10b96e40000d"
            "&deviceid=1f0c2d3e-4a5b-4c6d-8e7f-001122334455"
            "&appname=Fleetforge&bundle=com.fleetforge.game&appversion=0.1.0"
            "&publisher_id=pub-7&channel=VEXO-SDK%3A320x50");
  // Both ends of the query are checked apart from the full comparison: rfind from position 0 can
  // match only at the start, and the last 25 characters must be the channel.
  const std::string query = url.substr(url.find('?') + 1);
  EXPECT_EQ(query.rfind("placementwidth=320&placementheight=50", 0), 0u);
  const std::string tail = "channel=VEXO-SDK%3A320x50";
  EXPECT_EQ(query.substr(query.size() - tail.size()), tail);
}

TEST(AdRequestUrl, AnEmptyAdvertisingIdLeavesItsValueEmptyAndTheSizeFollowsThePlacement) {
  RequestFacts f = Facts();
  f.idfa.clear();
  const std::string url = AdRequestUrl("http://127.0.0.1:8080", "p", 300, 250, f);
  // The key stays when the id is empty, so the order of parameters does not depend on having one.
  EXPECT_NE(url.find("&idfa=&deviceid="), std::string::npos) << url;
  EXPECT_EQ(url.rfind("http://127.0.0.1:8080/get_ads?placementwidth=300&placementheight=250&", 0), 0u) << url;
  EXPECT_NE(url.find("&publisher_id=p&channel=VEXO-SDK%3A300x250"), std::string::npos) << url;
}

}  // namespace
}  // namespace fftest
