/*
 * Turns script text into typed commands and feeds them to a target one by one. A line is split
 * into words, the first word picks a row of the verb table, that row fixes the exact argument
 * count, and a switch converts and checks the arguments. The error string carries the outcome
 * between parser and runner: no command with an empty error means a line to skip, no command with
 * a text means the run stops there.
 */
#include "host/script.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace ff::host {
namespace {

// Splits on spaces and tabs; "double quoted" words may hold spaces.
bool Tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) {
        error = "unterminated quote";
        return false;
      }
      // The quotes are dropped and the word may be empty: "" still counts as an argument, so
      // commands that need a name check for that themselves.
      out.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      // Refuses input like "a"b, which would otherwise split into two words without a space
      // between them.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        error = "text right after a closing quote";
        return false;
      }
    } else {
      // A quote inside an unquoted word is an ordinary character: a"b is one word of three
      // characters.
      size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
      out.emplace_back(line.substr(start, i - start));
    }
  }
  return true;
}

// The whole word must be a number: "1.5x" parses as 1.5 but leaves p at the x, so it fails. "inf"
// and "nan" do parse, and only the isfinite test turns them away. On false, out may already have
// been changed.
bool Number(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

struct Verb {
  std::string_view word;
  ScriptOp op;
  // Exact number of words after the verb; a quoted name counts as one.
  int args;
  const char* usage;
};
constexpr Verb kVerbs[] = {
    {"frames", ScriptOp::Frames, 1, "frames N"},
    {"seconds", ScriptOp::Seconds, 1, "seconds S"},
    {"until", ScriptOp::Until, 2, "until NAME S"},
    {"down", ScriptOp::Down, 2, "down X Y"},
    {"move", ScriptOp::Move, 2, "move X Y"},
    {"up", ScriptOp::Up, 2, "up X Y"},
    {"tap", ScriptOp::Tap, 1, "tap NAME"},
    {"drag", ScriptOp::Drag, 2, "drag NAME NAME"},
    {"key", ScriptOp::Key, 1, "key K"},
    {"text", ScriptOp::Text, 1, "text NAME"},
    {"active", ScriptOp::Active, 1, "active NAME"},
    {"sounds", ScriptOp::Sounds, 0, "sounds"},
    {"screenshot", ScriptOp::Screenshot, 1, "screenshot FILE.png"},
    {"prefs", ScriptOp::Prefs, 0, "prefs"},
    {"quit", ScriptOp::Quit, 0, "quit"},
};

}  // namespace

std::optional<ScriptCommand> ParseScriptLine(std::string_view line, std::string& error) {
  error.clear();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t first = line.find_first_not_of(" \t");
  // Past this point the line holds at least one word, which makes reading t[0] below valid. A #
  // starts a comment only as the first non-blank character.
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;

  std::vector<std::string> t;
  if (!Tokenize(line, t, error)) return std::nullopt;
  const Verb* verb = nullptr;
  for (const auto& v : kVerbs)
    if (v.word == t[0]) verb = &v;
  if (!verb) {
    error = "unknown command \"" + t[0] + "\"";
    return std::nullopt;
  }
  // until "Main Menu" 5 gives three words, so 3 - 1 matches the 2 in the table. The cases below
  // index t[1] and t[2] relying on this check.
  if (static_cast<int>(t.size()) - 1 != verb->args) {
    error = std::string("expected \"") + verb->usage + "\"";
    return std::nullopt;
  }

  ScriptCommand c;
  c.op = verb->op;
  switch (c.op) {
    case ScriptOp::Frames: {
      auto [p, ec] = std::from_chars(t[1].data(), t[1].data() + t[1].size(), c.count);
      // "1.5" stops at the dot and is refused, as is a value too large for 64 bits; 0 is accepted.
      if (ec != std::errc() || p != t[1].data() + t[1].size() || c.count < 0) {
        error = "frames wants a whole number of frames, got \"" + t[1] + "\"";
        return std::nullopt;
      }
      break;
    }
    case ScriptOp::Seconds:
      if (!Number(t[1], c.seconds) || c.seconds < 0) {
        error = "seconds wants a non-negative number, got \"" + t[1] + "\"";
        return std::nullopt;
      }
      break;
    case ScriptOp::Until:
      c.a = t[1];
      if (c.a.empty()) {
        error = "until wants a non-empty name";
        return std::nullopt;
      }
      if (!Number(t[2], c.seconds) || c.seconds < 0) {
        error = "until wants a non-negative number of seconds, got \"" + t[2] + "\"";
        return std::nullopt;
      }
      break;
    case ScriptOp::Down:
    case ScriptOp::Move:
    case ScriptOp::Up: {
      double x = 0, y = 0;
      if (!Number(t[1], x) || !Number(t[2], y)) {
        error = std::string(verb->word) + " wants two numbers X Y in logical pixels";
        return std::nullopt;
      }
      c.x = static_cast<float>(x);
      c.y = static_cast<float>(y);
      break;
    }
    case ScriptOp::Drag:
      c.a = t[1];
      c.b = t[2];
      break;
    case ScriptOp::Screenshot:
      c.a = t[1];
      // The length test comes first: it keeps size() - 4 from wrapping around and demands at least
      // one character before the extension. The match is case-sensitive, so "a.PNG" is refused.
      if (c.a.size() < 5 || c.a.compare(c.a.size() - 4, 4, ".png") != 0) {
        error = "screenshot wants a file ending in .png, got \"" + c.a + "\"";
        return std::nullopt;
      }
      break;
    case ScriptOp::Tap:
    case ScriptOp::Key:
    case ScriptOp::Text:
    case ScriptOp::Active:
      c.a = t[1];
      if (c.a.empty()) {
        error = std::string(verb->word) + " wants a non-empty name";
        return std::nullopt;
      }
      break;
    case ScriptOp::Sounds:
    case ScriptOp::Prefs:
    case ScriptOp::Quit:
      break;
  }
  return c;
}

ScriptResult RunScript(std::istream& in, ScriptTarget& target) {
  ScriptResult r;
  std::string line, error;
  int lineNo = 0;
  // Finished is asked before reading, so after a quit the loop does not wait for another line on
  // an interactive stdin.
  while (!target.Finished() && std::getline(in, line)) {
    // Skipped lines count too, so the reported number, starting at 1, matches the script's own.
    ++lineNo;
    auto cmd = ParseScriptLine(line, error);
    if (!cmd) {
      if (error.empty()) continue;
      return {false, lineNo, error};
    }
    if (!target.Execute(*cmd, error)) return {false, lineNo, error};
  }
  return r;
}

}  // namespace ff::host
