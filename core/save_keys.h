#pragma once
// Every key the game keeps in the save store, in one table. A saved key's text is the save
// format: it never changes once shipped (existing saves must load), and no two entries share one.
// Game code names a key only through its entry here (tests/core/save_keys_test.cpp scans the
// sources for literal keys); a loader takes its bounds from the entry instead of repeating them.
//
// The host (host/) saves three keys of its own, the player's device switches. The host includes
// nothing of the game, so it keeps its own constants (host/session.cpp); they are listed here too,
// so that no game key takes their text.
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

namespace Script::keys {

enum class Kind : uint8_t { Int, Text };

// Where the top of a checked range comes from: a number of its own, the level table in force at
// the load (its number of levels, or that number less one for a 0-based level), or each level's
// item (ItemData_SO::MaxBuyCount).
enum class Top : uint8_t { Fixed, Levels, LastLevel, Item };

struct Key {
  const char* name = "";  // the text in the store
  Kind kind = Kind::Int;
  // What a missing key reads as. Integers: intDefault; texts: textDefault.
  int32_t intDefault = 0;
  const char* textDefault = "";
  // A text of numbers, each followed by a comma (else a text holds one value).
  bool list = false;
  // The range a loader checks (for a text, of the number or of each number it holds); none
  // when !checked.
  bool checked = false;
  int64_t lo = 0;
  int64_t hi = 0;
  Top top = Top::Fixed;
  const char* format = "";  // what the value holds, in words
  const char* writer = "";  // the class that writes it

  // The top of the range with `levels` levels in the level table (for Top::Item, hi is unused).
  constexpr int64_t Hi(int64_t levels) const {
    return top == Top::Levels ? levels : top == Top::LastLevel ? levels - 1 : hi;
  }
};

// The ranges are those of values the game never writes outside: past them the arithmetic that
// follows a load (a stage's rows, the next run's number, income and rewards added) would overflow.
inline constexpr Key FirstPlay{.name = "FirstPlay",
                               .format = "1 once the game has started; only its presence counts",
                               .writer = "GameManager"};
// Never below 0: spending checks the balance first, so no play leaves one negative. Above, room
// for every reward a long play adds.
inline constexpr Key Gem{.name = "Gem",
                         .checked = true,
                         .lo = 0,
                         .hi = 1'000'000'000,
                         .format = "the gem balance",
                         .writer = "GameManager"};
// A text: the balance outgrows 32 bits. A number saved under it is read as the balance. Never
// below 0, as the gems.
inline constexpr Key Money{.name = "Money",
                           .kind = Kind::Text,
                           .checked = true,
                           .lo = 0,
                           .hi = 1'000'000'000'000'000'000,
                           .format = "the balance in decimal digits; missing: the balance stays as it is",
                           .writer = "GameManager"};
inline constexpr Key TopLv{.name = "TopLv",
                           .checked = true,
                           .top = Top::LastLevel,
                           .format = "the highest level reached, 0-based",
                           .writer = "GameManager"};
// Each count feeds its level's price: past the item's bound the next purchase would overflow.
inline constexpr Key BuyCount{.name = "BuyCount",
                              .kind = Kind::Text,
                              .list = true,
                              .checked = true,
                              .top = Top::Item,
                              .format = "the purchase count of each level; missing: the authored counts, saved",
                              .writer = "GameManager"};
// Outside the table the player gets the first ship, not the nearest one.
inline constexpr Key PlayerShip{.name = "PlayerShip",
                                .intDefault = 1,
                                .checked = true,
                                .lo = 1,
                                .top = Top::Levels,
                                .format = "the level of the player's ship; missing: 1, saved",
                                .writer = "GameManager"};
// Stages: (GameLv + 28) x 2 rows and GameLv x 2 + 55 must stay 32-bit.
inline constexpr Key GameLv{.name = "GameLv",
                            .intDefault = 1,
                            .checked = true,
                            .lo = 1,
                            .hi = 1'000'000'000,
                            .format = "the rush stage; missing: 1, saved",
                            .writer = "GameManager"};
// Runs: the next run is counted as RushPlayTime + 1.
inline constexpr Key RushPlayTime{.name = "RushPlayTime",
                                  .intDefault = 1,
                                  .checked = true,
                                  .lo = 1,
                                  .hi = std::numeric_limits<int32_t>::max() - 1,
                                  .format = "the number of the rush run; missing: 1, saved",
                                  .writer = "GameManager"};
inline constexpr Key QuitDate{.name = "QuitDate",
                              .kind = Kind::Text,
                              .format = "the last time the game was seen running, a date and time of the locale "
                                        "(ff::Locale::FormatDateTime); missing or unreadable: no time away",
                              .writer = "GameController"};
// Beside "QuitDate", which stays for older versions of the game; read first. Never moves back: a
// clock set back leaves the latest instant saved, so no absence is counted twice.
inline constexpr Key QuitTime{.name = "QuitTime",
                              .kind = Kind::Text,
                              .checked = true,
                              .lo = 0,
                              .hi = 253'402'300'799,  // 9999-12-31 23:59:59
                              .format = "the latest time the game was seen running, seconds since 1970-01-01 "
                                        "00:00:00 UTC in decimal digits; missing or unreadable: \"QuitDate\"",
                              .writer = "GameController"};
// An entry at or below lo is an empty cell; above the level table the cell keeps its content.
inline constexpr Key MergeBag{.name = "MergeBag",
                              .kind = Kind::Text,
                              .list = true,
                              .checked = true,
                              .top = Top::Levels,
                              .format = "the level in each bag cell, 0 for an empty one; missing: the authored bag",
                              .writer = "InventoryManager"};
inline constexpr Key Cheap{.name = "Cheap",
                           .intDefault = 1,
                           .format = "the level the shop sells cheap; missing: 1, saved",
                           .writer = "MergeManager"};
// Written with the top level the unlock popup shows, and cleared in the save that pays its claim:
// a popup on screen when the game is killed is offered again at the next start, and paid once.
inline constexpr Key NewLockOpen{.name = "NewLockOpen",
                                 .checked = true,
                                 .hi = 1,
                                 .format = "1 while the unlock popup waits for its claim; missing or 0: none",
                                 .writer = "NewLockPopup"};
// Written when a run's result popup (a stage's or an endless run's) shows its money, cleared ("0")
// in the save that pays it or when the player leaves without it: a popup killed on screen is
// offered again at the next start.
inline constexpr Key RunReward{.name = "RunReward",
                                 .kind = Kind::Text,
                                 .checked = true,
                                 .hi = 1'000'000'000'000'000'000,
                               .format = "the money of a run's result popup not yet taken, in decimal digits; "
                                         "missing or 0: none",
                               .writer = "RushStagePopup, RushFinishPopup"};
inline constexpr Key TopRow{.name = "TopRow", .format = "the most rows passed in one rush run", .writer = "RushManager"};
inline constexpr Key DeviceId{.name = "DeviceId",
                              .kind = Kind::Text,
                              .format = "a UUID, 8-4-4-4-12 lower-case hex digits; missing or anything else: a new "
                                        "one, saved",
                              .writer = "SaveManager"};
// The player's settings (GameSettings). Outside the range a value reads as the default: a level
// the player never chose is not half of one.
inline constexpr Key MusicVolume{.name = "MusicVolume",
                                 .intDefault = 100,
                                 .checked = true,
                                 .hi = 100,
                                 .format = "the music level in percent, steps of 10; missing or outside: 100",
                                 .writer = "GameSettings"};
inline constexpr Key SoundVolume{.name = "SoundVolume",
                                 .intDefault = 100,
                                 .checked = true,
                                 .hi = 100,
                                 .format = "the sound level in percent, steps of 10; missing or outside: 100",
                                 .writer = "GameSettings"};
inline constexpr Key ColourBlind{.name = "ColourBlind",
                                 .checked = true,
                                 .hi = 1,
                                 .format = "1 the colour-blind-safe palette of boxes and ships, 0 the authored one; "
                                           "anything else: 0",
                                 .writer = "GameSettings"};
inline constexpr Key LargerText{.name = "LargerText",
                                .checked = true,
                                .hi = 1,
                                .format = "1 the texts of the HUDs and popups one step larger, 0 plain; anything else: 0",
                                .writer = "GameSettings"};
// Once per installation: written as the hint moves on, never cleared.
inline constexpr Key FirstRunHint{.name = "FirstRunHint",
                                  .checked = true,
                                  .hi = 2,
                                  .format = "the first-run hint: 0 or missing it points at a pair to merge, 1 at the "
                                            "buy button, 2 done or skipped; anything else: 2",
                                  .writer = "FirstRunHint"};
// The host's (see above).
inline constexpr Key Muted{.name = "Muted",
                           .checked = true,
                           .hi = 1,
                           .format = "0 sound on, 1 muted; anything else: off",
                           .writer = "host::Session"};
inline constexpr Key BatterySaver{.name = "BatterySaver",
                                  .checked = true,
                                  .hi = 1,
                                  .format = "1 the window's 30 fps cap, 0 none; anything else: off",
                                  .writer = "host::Session"};
inline constexpr Key Fullscreen{.name = "Fullscreen",
                                .checked = true,
                                .hi = 1,
                                .format = "1 the window covers the screen, 0 a window; anything else: off",
                                .writer = "host::Session"};

inline constexpr std::array kAll{FirstPlay, Gem,      Money, TopLv,  BuyCount, PlayerShip, GameLv, RushPlayTime,
                                 QuitDate,  QuitTime, MergeBag, Cheap, NewLockOpen, RunReward, TopRow, DeviceId,
                                 MusicVolume, SoundVolume, ColourBlind, LargerText, FirstRunHint, Muted, BatterySaver,
                                 Fullscreen};

// Whether the host, not the game, writes the key.
constexpr bool HostKey(const Key& k) { return std::string_view(k.writer).starts_with("host::"); }

// The entry saved under name, or null.
constexpr const Key* Find(std::string_view name) {
  for (const Key& k : kAll)
    if (name == k.name) return &k;
  return nullptr;
}

}  // namespace Script::keys
