#pragma once
// A cheap pass over a page's markup before litehtml sees it. litehtml builds its tree by
// recursion (a page of 100,000 nested tags overflows the stack) and lays it out in time that
// grows faster than the page, so a page beyond these bounds is refused whole instead.
//
// The page is parsed and laid out on the frame's thread, at about 8 us per element and 2 us per
// word, and its style rules are matched against every element, so the bounds are what a frame
// can spare: the largest page they let through takes about 5 ms
// (tests/host/web/markup_bounds_test.cpp times it). Our house ads use 15 elements, 5 levels,
// 8 style rules and 130 words; an ad many times richer still fits.
#include <cstddef>
#include <string>
#include <string_view>

namespace ff::host::web {

struct MarkupBounds {
  int maxDepth = 32;         // elements open inside one another
  size_t maxElements = 250;  // start tags, void ones included
  size_t maxWords = 500;     // runs of text between spaces (litehtml makes an element of each)
  // Rules of the page's <style> sheets (each '{'), about 12 us each on a page at the element bound.
  size_t maxStyleRules = 100;
};

/// Empty when html stays inside bounds, else why not (for the log). Comments, doctypes and the
/// insides of <script>, <style>, <textarea> and <title> are skipped as the HTML parser skips them;
/// elements the parser closes by itself (a <p> or <li> opened over its like, a stray end tag)
/// are counted as it would build them, or more.
std::string MarkupBeyondBounds(std::string_view html, const MarkupBounds& bounds = {});

}  // namespace ff::host::web
