#include "core/save_manager.h"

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

int SaveManager::Load(const std::string& key) { return ff::Prefs().GetInt(key, 0); }

bool SaveManager::HasKey(const std::string& key) { return ff::Prefs().HasKey(key); }

int SaveManager::GetInt(const std::string& key, int def) { return ff::Prefs().GetInt(key, def); }

std::string SaveManager::GetString(const std::string& key, const std::string& def) {
  return ff::Prefs().GetString(key, def);
}

}  // namespace Script
