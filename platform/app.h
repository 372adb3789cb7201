#pragma once
// Process-wide settings fixed at start-up from the command line.
#include <string>

namespace ff::App {

// Where the save, the log and the analytics events live. Tests set a folder of their own.
const std::string& DataDir();
void SetDataDir(std::string dir);
// The authored content folder (content/ beside the binary's source by default).
const std::string& ContentDir();
void SetContentDir(std::string dir);
// Debug keys and handlers work only with --debug.
bool Debug();
void SetDebug(bool on);
// True while running without a window.
bool Headless();
void SetHeadless(bool on);

}  // namespace ff::App
