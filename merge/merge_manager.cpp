/*
 * Reads the level back from the save and writes a new one through at once.
 */
#include "merge/merge_manager.h"

#include "core/save_manager.h"

namespace Script::Merge {

int32_t MergeManager::CheapLv() {
  if (SaveManager::HasKey("Cheap")) {
    // Replaces the field, so a value assigned without saving is lost here.
    cheapLv = SaveManager::GetInt("Cheap");
  } else {
    cheapLv = 1;
    SaveData();
  }
  return cheapLv;
}

void MergeManager::SetCheapLv(int32_t v) {
  if (v == cheapLv) return;
  cheapLv = v;
  SaveData();
}

void MergeManager::SaveData() { SaveManager::Save(cheapLv, "Cheap"); }

}  // namespace Script::Merge
