/*
 * Holds the app's process-wide directories and flags behind plain getters and setters. Nothing
 * here locks or notifies, so a change is seen only by whoever reads the value again.
 */
#include "platform/app.h"

namespace ff::App {
namespace {
std::string g_dataDir = ".";
std::string g_contentDir = "content";
bool g_debug = false;
bool g_headless = false;
bool g_batterySaver = false;
bool g_fullscreen = false;
}  // namespace

// Returns a reference to the stored string, so a later SetDataDir shows through it.
const std::string& DataDir() { return g_dataDir; }
void SetDataDir(std::string dir) { g_dataDir = std::move(dir); }
const std::string& ContentDir() { return g_contentDir; }
void SetContentDir(std::string dir) { g_contentDir = std::move(dir); }
bool Debug() { return g_debug; }
void SetDebug(bool on) { g_debug = on; }
bool Headless() { return g_headless; }
void SetHeadless(bool on) { g_headless = on; }
bool BatterySaver() { return g_batterySaver; }
void SetBatterySaver(bool on) { g_batterySaver = on; }
bool Fullscreen() { return g_fullscreen; }
void SetFullscreen(bool on) { g_fullscreen = on; }

}  // namespace ff::App
