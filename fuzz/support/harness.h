#pragma once
// What the fuzz targets share: the game's load path over a planted save, the content loaders
// over one replaced file, and a check that stops the run with a message when an invariant of
// the game breaks (libFuzzer then keeps the input that broke it).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/save_keys.h"

namespace fuzz {

// Stops the run: libFuzzer reports the input as a crash.
[[noreturn]] void Broken(const std::string& what);
inline void Expect(bool ok, const std::string& what) {
  if (!ok) Broken(what);
}

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// One value in the save, as a device could hold it: an integer or a text under a key.
struct SavedValue {
  std::string key;
  bool isInt = false;
  int32_t i = 0;
  std::string s;
};
SavedValue Int(std::string key, int32_t v);
SavedValue Str(std::string key, std::string_view v);
// A value under a key of the table, of the kind the table gives it: an integer key takes the
// number the text spells (out-of-range numbers wrap to 32 bits), a text key the text.
SavedValue Saved(const Script::keys::Key& key, std::string_view v);

// A returning player's save with every key of the table the game writes holding an ordinary
// value; a target replaces one of them.
std::vector<SavedValue> OrdinarySave();
// values with the one under key replaced by (or, when absent, joined by) v.
std::vector<SavedValue> With(std::vector<SavedValue> values, SavedValue v);
// values without the one under key.
std::vector<SavedValue> Without(std::vector<SavedValue> values, std::string_view key);

// Plants values in a fresh in-memory store and starts the game on it twice, as two launches
// of the program would: the merge scene's managers are created (their loads run), the first
// frame runs (the return reward, the player's ship), every saved value is read through its
// owner, and everything is saved as at a quit. Checks the state the load leaves (levels inside
// the table, counts the prices can follow) and that the second launch saves exactly what the
// first one did: a load never loses or changes what a save wrote. What the game wrote over a
// planted value under a key of the table has the table's kind and lies inside its range.
void RunLoadPath(const std::vector<SavedValue>& values);

// Reads the planted save format of the saved_keys target: one value per line,
//   KEY i NUMBER   an integer (out-of-range numbers wrap to 32 bits)
//   KEY s TEXT     a text (the rest of the line, any bytes but a newline)
//   KEY = VALUE    a key of the table, of the kind the table gives it (see Saved)
// Lines that fit neither are skipped.
std::vector<SavedValue> ParseSaveLines(std::string_view text);

// Replaces content file `file` of a scratch copy of the shipped content with data and runs the
// loader the game reads it with. When the loader accepts it, the accepted values are used the
// way the game uses them (prices of every level, a fresh player's start on it...).
void RunContentFile(const char* file, const uint8_t* data, size_t size);

}  // namespace fuzz
