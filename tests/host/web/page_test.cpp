// The page layer over what a server may send: table cells whose span would make litehtml build
// a grid of gigabytes or index it below zero are laid out as cells of a bounded span.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "host/text.h"
#include "host/web/page.h"
#include "platform/draw.h"

namespace ff::host::web {
namespace {

TEST(WebPage, ATableCellsSpanIsBoundedWhateverThePageAsks) {
  Fonts fonts;
  ASSERT_TRUE(fonts.Open());
  // Each a first cell's attributes; the second cell of the row spans rows upwards of nothing.
  for (const char* span : {"colspan=99999999", "rowspan=99999999", "colspan=-9999999", "rowspan=-5", "colspan=0",
                           "colspan=abc", "COLSPAN=\"2147483647\""}) {
    SCOPED_TRACE(span);
    Page page(fonts, {});
    const std::string html = std::string("<table><tr><td ") + span + ">first</td><td rowspan=-1>second</td></tr>" +
                             "<tr><td colspan=-3>third</td></tr></table>";
    ASSERT_TRUE(page.Load(html, "http://ads.test/get_ads", {830, 130}));
    const auto texts = page.PaintedTexts();
    for (const char* t : {"first", "second", "third"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    DrawList list;
    page.Replay(list, {0, 0}, {0, 0, 830, 130}, 1.f);
  }
}

// The answers that took the page layer down once, as the fuzz corpus keeps them (status line,
// headers, blank line, body).
TEST(WebPage, AnswersThatOnceCrashedLayOut) {
  Fonts fonts;
  ASSERT_TRUE(fonts.Open());
  for (const char* name : {"crash_colspan_huge.txt", "crash_colspan_negative.txt"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(FF_SOURCE_DIR) + "/fuzz/corpus/web_answer/" + name, std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream all;
    all << in.rdbuf();
    const std::string answer = all.str();
    const size_t head = answer.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos);
    Page page(fonts, {});
    ASSERT_TRUE(page.Load(answer.substr(head + 4), "http://ads.test/get_ads", {830, 130}));
    DrawList list;
    page.Replay(list, {0, 0}, {0, 0, 830, 130}, 1.f);
    EXPECT_FALSE(page.PaintedTexts().empty());
  }
}

}  // namespace
}  // namespace ff::host::web
