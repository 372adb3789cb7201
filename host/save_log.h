#pragma once
// For tests that kill the game: with FLEETFORGE_SAVE_LOG=FILE in the environment, every save the
// store makes is written to FILE (appended) as JSON lines, each flushed before the save goes on:
//   {"save":N,"stage":"writing","all":false,"changes":[["Gem",5],["Money","100"],["Old",null]]}
// before the transaction (null: the key is removed; "all": the save starts by removing every key),
// then {"save":N,"stage":"committed"} once it is committed, or "failed". A committed line means the
// save was in the store before that line was written.
#include <string>

namespace ff::host {

// Installs the save hook on the process's store; false (and a log line) when FILE cannot be opened.
bool LogSavesTo(const std::string& path);

}  // namespace ff::host
