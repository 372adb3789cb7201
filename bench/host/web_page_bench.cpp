// What a house-ad page costs the frame that loads it: the largest pages the markup bounds let
// through, and a hostile page refused before the layout engine sees it.
#include <benchmark/benchmark.h>

#include <string>

#include "host/text.h"
#include "host/web/markup_bounds.h"
#include "host/web/page.h"
#include "platform/log.h"

namespace {

using ff::host::Fonts;
using ff::host::web::MarkupBounds;
using ff::host::web::Page;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
std::string Nested(const std::string& tag, int n, const std::string& inner = "x") {
  return Repeat("<" + tag + ">", n) + inner + Repeat("</" + tag + ">", n);
}

// Elements up to the bound, nested as deep as allowed, with as many words and style rules as
// allowed, each rule matched against every element.
std::string WidestAccepted() {
  const MarkupBounds b;
  const int chunks = static_cast<int>(b.maxElements - 1) / b.maxDepth;
  const int words = static_cast<int>(b.maxWords) / chunks;
  std::string page = "<style>";
  for (size_t i = 0; i < b.maxStyleRules; ++i) page += "div span .c" + std::to_string(i) + " > div { color: red; }";
  page += "</style>" + Repeat(Nested("div", b.maxDepth, Repeat("word ", words)), chunks);
  page += Repeat("<span></span>", static_cast<int>(b.maxElements - 1) - chunks * b.maxDepth);
  return page;
}

void LoadPage(benchmark::State& state, const std::string& html, bool accepted) {
  ff::Log::SetStderr(false);
  Fonts fonts;
  if (!fonts.Open()) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    Page page(fonts, {});
    if (page.Load(html, "http://ads.test/get_ads", {1000, 330}) != accepted) state.SkipWithError("unexpected answer");
  }
  ff::Log::SetStderr(true);
}

void BM_WebPageWidestAccepted(benchmark::State& state) { LoadPage(state, WidestAccepted(), true); }
BENCHMARK(BM_WebPageWidestAccepted)->Unit(benchmark::kMillisecond);

void BM_WebPageDeepestAccepted(benchmark::State& state) { LoadPage(state, Nested("div", MarkupBounds{}.maxDepth), true); }
BENCHMARK(BM_WebPageDeepestAccepted)->Unit(benchmark::kMillisecond);

void BM_WebPage100kNestedSpansRefused(benchmark::State& state) { LoadPage(state, Nested("span", 100000), false); }
BENCHMARK(BM_WebPage100kNestedSpansRefused)->Unit(benchmark::kMillisecond);

}  // namespace
