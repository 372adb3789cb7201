#include "host/web/markup_bounds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace ff::host::web {
namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

// Tag names compare in lower case, cut to a length no real tag reaches.
using Name = std::array<char, 12>;

Name ReadName(std::string_view s, size_t& i) {
  Name n{};
  size_t k = 0;
  while (i < s.size() && NameChar(s[i])) {
    if (k < n.size() - 1) n[k++] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    ++i;
  }
  return n;
}

bool Is(const Name& n, std::string_view w) { return std::string_view(n.data()) == w; }
bool IsAny(const Name& n, std::initializer_list<std::string_view> ws) {
  return std::any_of(ws.begin(), ws.end(), [&](std::string_view w) { return Is(n, w); });
}

bool Void(const Name& n) {
  return IsAny(n, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                   "track", "wbr", "keygen", "basefont", "bgsound", "frame", "image"});
}
// Text up to their own end tag, not markup.
bool RawText(const Name& n) {
  return IsAny(n, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}
// Formatting elements: the parser opens them again (as copies) after a block that closed them by
// itself, once per such place.
bool Formatting(const Name& n) {
  return IsAny(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}
// Opened over an open one of their kind, these close it first.
bool ClosesItsLike(const Name& n) {
  return IsAny(n, {"p", "li", "dt", "dd", "tr", "td", "th", "option", "tbody", "thead", "tfoot"});
}

// Past the end of a tag's attributes (quoted values may hold '>'); at the '>' or the end.
size_t SkipAttributes(std::string_view s, size_t i) {
  while (i < s.size() && s[i] != '>') {
    if (s[i] == '"' || s[i] == '\'') {
      const size_t close = s.find(s[i], i + 1);
      if (close == std::string_view::npos) return s.size();
      i = close + 1;
    } else {
      ++i;
    }
  }
  return i;
}

// The start of "</name" (any case) from i, or the end.
size_t FindEndTag(std::string_view s, size_t i, const Name& name) {
  const std::string_view want(name.data());
  for (;;) {
    i = s.find("</", i);
    if (i == std::string_view::npos) return s.size();
    size_t j = i + 2;
    if (ReadName(s, j).data() == want) return i;
    i += 2;
  }
}

}  // namespace

std::string MarkupBeyondBounds(std::string_view s, const MarkupBounds& b) {
  std::vector<Name> open;
  open.reserve(static_cast<size_t>(std::max(b.maxDepth, 0)) + 1);
  size_t elements = 0, words = 0, rules = 0;
  size_t closedFormatting = 0;  // formatting elements a block closed by itself: copied at each start tag
  auto tooDeep = [&] { return "nested over " + std::to_string(b.maxDepth) + " elements deep"; };
  auto tooMany = [&] { return "over " + std::to_string(b.maxElements) + " elements"; };
  size_t i = 0;
  bool inWord = false;
  while (i < s.size()) {
    if (s[i] != '<') {
      if (Space(s[i])) {
        inWord = false;
      } else if (!inWord) {
        inWord = true;
        if (++words > b.maxWords) return "over " + std::to_string(b.maxWords) + " words of text";
      }
      ++i;
      continue;
    }
    inWord = false;
    const std::string_view rest = s.substr(i);
    if (rest.substr(0, 4) == "<!--") {
      const size_t end = s.find("-->", i + 4);
      i = end == std::string_view::npos ? s.size() : end + 3;
      continue;
    }
    if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) {
      const size_t end = s.find('>', i);
      i = end == std::string_view::npos ? s.size() : end + 1;
      continue;
    }
    if (rest.size() > 2 && rest[1] == '/' && std::isalpha(static_cast<unsigned char>(rest[2]))) {
      size_t j = i + 2;
      const Name name = ReadName(s, j);
      i = SkipAttributes(s, j) + 1;
      auto match = std::find_if(open.rbegin(), open.rend(), [&](const Name& n) { return n == name; });
      if (match == open.rend()) {
        // A stray </p> or </br> becomes an element of its own; a stray end of a formatting
        // element ends its copies.
        if (Is(name, "p") || Is(name, "br")) {
          if (++elements > b.maxElements) return tooMany();
        } else if (Formatting(name) && closedFormatting > 0) {
          --closedFormatting;
        }
        continue;
      }
      const size_t keep = static_cast<size_t>(open.rend() - match) - 1;
      for (size_t k = keep + 1; k < open.size(); ++k)
        if (Formatting(open[k])) ++closedFormatting;
      open.resize(keep);
      continue;
    }
    if (rest.size() > 1 && std::isalpha(static_cast<unsigned char>(rest[1]))) {
      size_t j = i + 1;
      const Name name = ReadName(s, j);
      i = SkipAttributes(s, j) + 1;
      elements += 1 + closedFormatting;
      if (elements > b.maxElements) return tooMany();
      if (Void(name)) continue;
      if (RawText(name)) {
        const size_t end = FindEndTag(s, std::min(i, s.size()), name);
        if (Is(name, "style") && i < end) {
          rules += static_cast<size_t>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                                  s.begin() + static_cast<std::ptrdiff_t>(end), '{'));
          if (rules > b.maxStyleRules) return "over " + std::to_string(b.maxStyleRules) + " style rules";
        }
        i = end == s.size() ? end : SkipAttributes(s, end) + 1;
        continue;
      }
      if (ClosesItsLike(name) && !open.empty() &&
          (open.back() == name || ((Is(name, "td") || Is(name, "th")) && IsAny(open.back(), {"td", "th"}))))
        open.pop_back();
      open.push_back(name);
      if (open.size() + closedFormatting > static_cast<size_t>(b.maxDepth)) return tooDeep();
      continue;
    }
    ++i;  // a '<' that starts no tag is text
  }
  return {};
}

}  // namespace ff::host::web
