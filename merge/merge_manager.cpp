/*
 * Reads the button's level from storage on request, stores the default when no key exists, and
 * skips the write when a set level is unchanged.
 */
#include "merge/merge_manager.h"

#include "core/save_manager.h"

namespace Script::Merge {

int32_t MergeManager::CheapLv() {
  if (SaveManager::HasKey(keys::Cheap.name)) {
    cheapLv = SaveManager::GetInt(keys::Cheap.name);
  } else {
    cheapLv = keys::Cheap.intDefault;
    SaveData();
  }
  return cheapLv;
}

void MergeManager::SetCheapLv(int32_t v) {
  if (v == cheapLv) return;
  cheapLv = v;
  SaveData();
}

void MergeManager::SaveData() { SaveManager::Save(cheapLv, keys::Cheap.name); }

}  // namespace Script::Merge
