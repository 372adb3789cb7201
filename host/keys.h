#pragma once
// Key names as the game reads them (platform/input.h): "A".."Z", "0".."9", "F1".."F12",
// "Escape", "Space", "Return", "Backspace", "Tab", "Left", "Right", "Up", "Down".
#include <string_view>

namespace ff::host {

// The canonical name for a name typed in a script, case-insensitive ("esc" and "enter" too);
// empty when it names no key.
std::string_view CanonicalKey(std::string_view typed);

// Keys the game may see without --debug: the phone's back button, and the arrow keys and A/D
// that steer the rush ship on a desktop.
bool IsPlayerKey(std::string_view canonical);

}  // namespace ff::host
