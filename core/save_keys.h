#pragma once
// Every key the game keeps in the save store, in one table. A saved key's text is the save
// format: it never changes once shipped (existing saves must load), and no two entries share one.
// Game code names a key only through its entry here (tests/core/save_keys_test.cpp scans the
// sources for literal keys); a loader takes its bounds from the entry instead of repeating them.
//
// The host (host/) saves two keys of its own, the player's device switches. The host includes
// nothing of the game, so it keeps its own constants (host/session.cpp); they are listed here too,
// so that no game key takes their text.
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace Script::keys {

enum class Kind : uint8_t { Int, Text };

// Where the top of a checked range comes from: a number of its own, or the level table in force
// at the load (its number of levels, or that number less one for a 0-based level).
enum class Top : uint8_t { Fixed, Levels, LastLevel };

struct Key {
  const char* name;  // the text in the store
  Kind kind;
  // What a missing key reads as. Integers: intDefault; texts: textDefault.
  int32_t intDefault;
  const char* textDefault;
  // The range a loader checks (for a text, of the number or of each number it holds); unchecked
  // when !checked.
  bool checked;
  int64_t lo;
  int64_t hi;
  Top top;
  const char* format;  // what the value holds, in words
  const char* writer;  // the class that writes it

  // The top of the range with `levels` levels in the level table.
  constexpr int64_t Hi(int64_t levels) const {
    return top == Top::Levels ? levels : top == Top::LastLevel ? levels - 1 : hi;
  }
};

inline constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// The ranges are those of values the game never writes outside: past them the arithmetic that
// follows a load (a stage's rows, the next run's number, income and rewards added) would overflow.
inline constexpr Key FirstPlay{"FirstPlay", Kind::Int, 0, "", false, 0, 0, Top::Fixed,
                               "1 once the game has started; only its presence counts", "GameManager"};
// Below, anything goes: spending checks the balance first, so nothing subtracts from a low one.
// Above, room for every reward a long play adds.
inline constexpr Key Gem{"Gem", Kind::Int, 0, "", true, kInt32Min, 1'000'000'000, Top::Fixed,
                         "the gem balance", "GameManager"};
// A text: the balance outgrows 32 bits. A number saved under it is read as the balance.
inline constexpr Key Money{"Money", Kind::Text, 0, "", true, kInt64Min, 1'000'000'000'000'000'000, Top::Fixed,
                           "the balance in decimal digits (64-bit); missing: the balance stays as it is", "GameManager"};
inline constexpr Key TopLv{"TopLv", Kind::Int, 0, "", true, 0, 0, Top::LastLevel,
                           "the highest level reached, 0-based", "GameManager"};
// Each count feeds its level's price: past the item's MaxBuyCount the next purchase would overflow.
inline constexpr Key BuyCount{"BuyCount", Kind::Text, 0, "", true, 0, 0, Top::Fixed,
                              "one purchase count per level, each followed by a comma, 0 up to the item's "
                              "MaxBuyCount; missing: the authored counts, saved at once",
                              "GameManager"};
inline constexpr Key PlayerShip{"PlayerShip", Kind::Int, 1, "", true, 1, 0, Top::Levels,
                                "the level of the player's ship, 1 up to the number of levels; missing: 1, saved",
                                "GameManager"};
// Stages: (GameLv + 28) x 2 rows and GameLv x 2 + 55 must stay 32-bit.
inline constexpr Key GameLv{"GameLv", Kind::Int, 1, "", true, 1, 1'000'000'000, Top::Fixed,
                            "the rush stage, from 1; missing: 1, saved", "GameManager"};
// Runs: the next run is counted as RushPlayTime + 1.
inline constexpr Key RushPlayTime{"RushPlayTime", Kind::Int, 1, "", true, 1, std::numeric_limits<int32_t>::max() - 1,
                                  Top::Fixed, "the number of the rush run, from 1; missing: 1, saved",
                                  "GameManager"};
inline constexpr Key QuitDate{"QuitDate", Kind::Text, 0, "", false, 0, 0, Top::Fixed,
                              "the last time the game was seen running, a date and time of the locale "
                              "(ff::Locale::FormatDateTime); missing or unreadable: no time away",
                              "GameController"};
// An entry at or below lo is an empty cell; above the level table the cell keeps its content.
inline constexpr Key MergeBag{"MergeBag", Kind::Text, 0, "", true, 0, 0, Top::Levels,
                              "the level in each bag cell, each followed by a comma, 0 for an empty cell; "
                              "missing: the authored bag",
                              "InventoryManager"};
inline constexpr Key Cheap{"Cheap", Kind::Int, 1, "", false, 0, 0, Top::Fixed,
                           "the level the shop sells cheap; missing: 1, saved", "MergeManager"};
inline constexpr Key TopRow{"TopRow", Kind::Int, 0, "", false, 0, 0, Top::Fixed,
                            "the most rows passed in one rush run", "RushManager"};
inline constexpr Key DeviceId{"DeviceId", Kind::Text, 0, "", false, 0, 0, Top::Fixed,
                              "a UUID, 8-4-4-4-12 lower-case hex digits; missing or anything else: a new one, saved",
                              "SaveManager"};
// The host's (see above).
inline constexpr Key Muted{"Muted", Kind::Int, 0, "", true, 0, 1, Top::Fixed, "0 sound on, 1 muted",
                           "host::Session"};
inline constexpr Key BatterySaver{"BatterySaver", Kind::Int, 0, "", true, 0, 1, Top::Fixed,
                                  "0 off, 1 the window's 30 fps cap", "host::Session"};

inline constexpr std::array kAll{FirstPlay, Gem,      Money, TopLv,  BuyCount, PlayerShip, GameLv, RushPlayTime,
                                 QuitDate,  MergeBag, Cheap, TopRow, DeviceId, Muted,      BatterySaver};

// Whether the host, not the game, writes the key.
constexpr bool HostKey(const Key& k) { return std::string_view(k.writer).starts_with("host::"); }

// The entry saved under name, or null.
constexpr const Key* Find(std::string_view name) {
  for (const Key& k : kAll)
    if (name == k.name) return &k;
  return nullptr;
}

}  // namespace Script::keys
