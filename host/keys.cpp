/*
 * Turns key names typed in scripts into one fixed spelling and tells which of them a player may
 * use. CanonicalKey returns views into constant tables or literals, not into the typed text, so a
 * caller may keep them after that text is gone. IsPlayerKey compares exact case and so needs such
 * a result: it accepts "Left" but not "left".
 */
#include "host/keys.h"

#include <array>
#include <cctype>

namespace ff::host {
namespace {

constexpr std::string_view kNamed[] = {"Escape", "Space", "Return", "Backspace", "Tab",
                                       "Left",   "Right", "Up",     "Down"};
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kFunction[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::string_view CanonicalKey(std::string_view t) {
  if (t.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    // The view is cut from the table, so "a" yields the table's "A".
    if (auto i = kLetters.find(c); i != std::string_view::npos) return kLetters.substr(i, 1);
    if (auto i = kDigits.find(c); i != std::string_view::npos) return kDigits.substr(i, 1);
    // Names longer than one character are all that remain below, so any other single character is
    // no key.
    return {};
  }
  for (auto n : kNamed)
    if (SameNoCase(n, t)) return n;
  for (auto n : kFunction)
    if (SameNoCase(n, t)) return n;
  if (SameNoCase(t, "esc")) return "Escape";
  if (SameNoCase(t, "enter")) return "Return";
  return {};
}

bool IsPlayerKey(std::string_view k) {
  // The phone's back button, and the desktop's way of steering the rush ship.
  return k == "Escape" || k == "Left" || k == "Right" || k == "Up" || k == "Down" || k == "A" || k == "D";
}

}  // namespace ff::host
