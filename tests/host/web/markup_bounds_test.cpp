// Pages beyond what a frame can parse and lay out are refused before litehtml sees them: a page
// of 100,000 nested tags once overflowed the stack in litehtml's tree building, 3,000 nested
// divs held a frame for a second. The scan counts as the HTML parser builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/text.h"
#include "host/web/markup_bounds.h"
#include "host/web/page.h"
#include "platform/log.h"

namespace ff::host::web {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
std::string Nested(const std::string& tag, int n, const std::string& inner = "x") {
  return Repeat("<" + tag + ">", n) + inner + Repeat("</" + tag + ">", n);
}

const MarkupBounds kBounds;

// The largest pages the bounds let through, each at one bound with the others near theirs.
std::string DeepestAccepted() { return Nested("div", kBounds.maxDepth); }
std::string WidestAccepted() {
  // Elements up to the bound, nested as deep as allowed, with as many words and style rules as
  // allowed, each rule to be matched against every element.
  const int chunks = static_cast<int>(kBounds.maxElements - 1) / kBounds.maxDepth;
  const int words = static_cast<int>(kBounds.maxWords) / chunks;
  std::string page = "<style>";
  for (size_t i = 0; i < kBounds.maxStyleRules; ++i) page += "div span .c" + std::to_string(i) + " > div { color: red; }";
  page += "</style>" + Repeat(Nested("div", kBounds.maxDepth, Repeat("word ", words)), chunks);
  page += Repeat("<span></span>", static_cast<int>(kBounds.maxElements - 1) - chunks * kBounds.maxDepth);
  return page;
}

TEST(WebMarkupBounds, PagesAreMeasuredAsTheParserBuildsThem) {
  const int depth = kBounds.maxDepth;
  const int elements = static_cast<int>(kBounds.maxElements);
  const int words = static_cast<int>(kBounds.maxWords);
  const int rules = static_cast<int>(kBounds.maxStyleRules);
  struct Case {
    const char* name;
    std::string html;
    const char* refusal;  // a part of the reason, or empty: accepted
  } cases[] = {
      {"nested to the bound", Nested("div", depth), ""},
      {"one level deeper", Nested("div", depth + 1), "deep"},
      {"100,000 nested spans", Nested("span", 100000), "deep"},
      {"10,000 nested divs", Nested("div", 10000), "deep"},
      {"unclosed nesting", Repeat("<div>", depth + 1), "deep"},
      {"a self-closing slash closes nothing", Repeat("<div/>", depth + 1), "deep"},
      {"elements to the bound", Repeat("<i>w</i>", elements), ""},
      {"one element more", Repeat("<i>w</i>", elements + 1), "elements"},
      {"void elements count but do not nest", Repeat("<br><img src=a.png>", elements / 2), ""},
      {"void elements over the bound", Repeat("<br>", elements + 1), "elements"},
      {"paragraphs left open are siblings", Repeat("<p>para", elements - 1), ""},
      {"list items left open are siblings", "<ul>" + Repeat("<li>item", elements - 1) + "</ul>", ""},
      {"cells left open are siblings", "<table><tr>" + Repeat("<td>c", elements - 2) + "</table>", ""},
      {"stray end tags the parser makes elements of", Repeat("</p>", elements + 1), "elements"},
      // 40 tags, which the scan counts as the 420 elements the parser may make of them.
      {"formatting copied after each block that closed it", Repeat("<p><b>x</p>", 20), "elements"},
      {"words to the bound", "<p>" + Repeat("word ", words) + "</p>", ""},
      {"one word more", "<p>" + Repeat("word ", words + 1) + "</p>", "words"},
      {"style rules to the bound", "<style>" + Repeat("p b{color:red}", rules) + "</style><style>x</style>ok", ""},
      {"one style rule more", Repeat("<style>p b{color:red}</style>", rules + 1), "style rules"},
      {"tags in a comment", "<!--" + Nested("div", 5000) + "-->ok", ""},
      {"tags in a script", "<script>" + Nested("div", 5000) + "</script>ok", ""},
      {"tags in a style", "<STYLE>/*" + Nested("div", 5000) + "*/</sTyle>ok", ""},
      {"tags in a quoted attribute", "<div title=\"" + Nested("div", 5000) + "\">ok</div>", ""},
      {"an unclosed comment ends the page", "<p>x<!--" + Nested("div", 5000), ""},
      {"an unclosed script ends the page", "<p>x<script>" + Nested("div", 5000), ""},
      {"a doctype and stray less-thans", "<!DOCTYPE html><p>1 < 2 <3 </p>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string why = MarkupBeyondBounds(c.html);
    if (*c.refusal) EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    else EXPECT_EQ(why, "");
  }
}

// What each costs to load is measured in bench/host/web_page_bench.cpp.
TEST(WebMarkupBounds, ARefusedPageIsNotBuiltAndTheLargestAcceptedOnesLoad) {
  Fonts fonts;
  ASSERT_TRUE(fonts.Open());
  struct Case {
    const char* name;
    std::string html;
    bool loads;
  } cases[] = {
      {"100,000 nested spans", Nested("span", 100000), false},
      {"10,000 nested divs", Nested("div", 10000), false},
      {"3,000 nested divs", Nested("div", 3000), false},
      {"a style sheet of 25,000 rules", "<style>" + Repeat("div span .c > i { color: red; }", 25000) + "</style>" +
                                            Repeat("<div><span><i>w</i></span></div>", 60), false},
      {"the deepest accepted page", DeepestAccepted(), true},
      {"the widest accepted page", WidestAccepted(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log::StartCapture();
    Page page(fonts, {});
    const bool loaded = page.Load(c.html, "http://ads.test/get_ads", {1000, 330});
    Log::StopCapture();
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(Log::Captured("web view: page refused"), !c.loads);
  }
}

}  // namespace
}  // namespace ff::host::web
