#pragma once
// Process-wide settings fixed at start-up from the command line (host/session.cpp sets them
// before the first world is made). Plain globals with no lock: main thread only; a worker
// takes a copy before it starts.
#include <string>

namespace ff::App {

/// Where the save, the log and the analytics events live; "." until set. Tests set a folder of
/// their own. The reference stays valid until the next SetDataDir.
const std::string& DataDir();
/// Taken as given (not checked or created here); changing it later does not move an open log.
void SetDataDir(std::string dir);
/// The authored content folder; "content" (relative to the working folder) until set. The
/// reference stays valid until the next SetContentDir.
const std::string& ContentDir();
/// Taken as given: a missing folder shows up when content is loaded, not here.
void SetContentDir(std::string dir);
/// Debug keys and handlers work only with --debug; false until set.
bool Debug();
void SetDebug(bool on);
/// True while running without a window; false until set.
bool Headless();
void SetHeadless(bool on);

// The player's device switches. Unlike the values above they change while the game runs: the
// game's settings view sets them, the host reads them every frame, applies them and keeps them in
// the save (host keys "BatterySaver" and "Fullscreen"); the host sets them at start-up from the
// save or the command line.
/// At most 30 frames a second in the window; false until set.
bool BatterySaver();
void SetBatterySaver(bool on);
/// The window covers the screen; false until set. Without a window nothing applies it.
bool Fullscreen();
void SetFullscreen(bool on);

}  // namespace ff::App
