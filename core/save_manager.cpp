#include "core/save_manager.h"

#include <charconv>

#include "platform/log.h"
#include "platform/prefs.h"

namespace Script {

void SaveManager::Awake() {
  if (!RegisterSingleton()) return;
  ff::DontDestroyOnLoad(gameObject());
}

void SaveManager::Save(int i, const std::string& key) {
  ff::Prefs().SetInt(key, i);
  ff::Prefs().Save();
}

void SaveManager::Save(const std::string& str, const std::string& key) {
  ff::Prefs().SetString(key, str);
  ff::Prefs().Save();
}

int SaveManager::Load(const std::string& key) { return GetInt(key, 0); }

bool SaveManager::HasKey(const std::string& key) { return ff::Prefs().HasKey(key); }

int SaveManager::GetInt(const std::string& key, int def) {
  ff::PrefStore& prefs = ff::Prefs();
  if (prefs.KindOf(key) != ff::PrefKind::Text) return prefs.GetInt(key, def);
  const std::string text = prefs.GetString(key);
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
    ff::Log::Info(key + ": saved value \"" + text + "\" is a text, not a whole number; using " + std::to_string(def));
    return def;
  }
  // Converted once: the next read finds the integer.
  ff::Log::Info(key + ": saved as the text \"" + text + "\"; read as " + std::to_string(v) + " and saved as a number");
  Save(static_cast<int>(v), key);
  return v;
}

bool SaveManager::HoldsInt(const std::string& key) { return ff::Prefs().KindOf(key) == ff::PrefKind::Int; }

std::string SaveManager::GetString(const std::string& key, const std::string& def) {
  return ff::Prefs().GetString(key, def);
}

}  // namespace Script
