#pragma once
// Facade of the preference store: every write of the game goes through here and is committed
// before the call returns (SaveWithNext's with the next one).
#include <cstdint>
#include <string>
#include <vector>

#include "core/order.h"
#include "core/save_keys.h"
#include "core/singleton.h"
#include "platform/json.h"
#include "platform/prefs.h"

namespace Script {

class SaveManager : public Singleton<SaveManager> {
 public:
  int ExecutionOrder() const override { return Script::order::SaveManager; }
  void Awake() override;
  // Tries the waiting changes again while saving fails, and tells the player (a toast) when
  // progress stops being saved and when it is saved again. Allocates nothing while saving works.
  void Update() override;

  // The notices: why progress is not being saved, and that it is again.
  static constexpr const char* kDiskFullText = "Disk full: progress not saved";
  static constexpr const char* kReadOnlyText = "Read-only: progress not saved";
  static constexpr const char* kNotSavedText = "Progress cannot be saved";
  static constexpr const char* kSavedAgainText = "Progress saved again";
  static constexpr float kNoticeSeconds = 5;

  static void Save(int i, const std::string& key);
  static void Save(const std::string& str, const std::string& key);
  static void Save(const char* str, const std::string& key) { Save(std::string(str), key); }
  // Sets the value without writing it: the next Save() commits it together with its own key, so
  // a record and what it records change in one write.
  static void SaveWithNext(int i, const std::string& key);
  static void SaveWithNext(const std::string& str, const std::string& key);
  // Absent key: 0. A text under it is read like GetInt.
  static int Load(const std::string& key);

  template <class T>
  static void Save(const T& o, const std::string& key) {
    Save(ff::ToJson(o), key);
  }
  // Overwrites the fields the stored text names; does nothing when o is null or key absent.
  template <class T>
  static void Load(T* o, const std::string& key) {
    if (!o || !HasKey(key)) return;
    ff::FromJson(GetString(key), *o);
  }

  // The device's id for the house-ad requests (a random UUID text), made at the first start with
  // the system's entropy (never the game's seeded generator, whose draws stay as they were) and
  // kept under "DeviceId". A saved value that is not such an id is replaced, with a log line.
  static std::string DeviceId();
  static constexpr const char* kDeviceIdKey = keys::DeviceId.name;

  // Files the game keeps beside the save in the data folder (a cache of work it can redo), never
  // progress. Read whole: false when missing or unreadable.
  static bool ReadDataFile(const std::string& name, std::vector<uint8_t>& out);
  // Written to a temporary file first, then renamed over name: a reader sees the old file or the
  // new one, never a part. False, and nothing left behind, when the folder cannot be written.
  static bool WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes);

  // Direct store access where a caller needs its own default.
  static bool HasKey(const std::string& key);
  // A text holding a whole 32-bit number (a save of another program, a hand edit) is read as
  // that number and saved back as an integer, with a line naming the key; any other text
  // gives def, also with a line.
  static int GetInt(const std::string& key, int def = 0);
  // Whether the value under key is an integer (a key the game saves as a text may hold one).
  static bool HoldsInt(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& def = "");
  // A key of the table (core/save_keys.h), a missing one read as the table's default.
  static int GetInt(const keys::Key& key) { return GetInt(key.name, key.intDefault); }
  static std::string GetString(const keys::Key& key) { return GetString(key.name, key.textDefault); }

 private:
  // What the player was last told: Working until a notice says otherwise.
  ff::PrefSaving told_ = ff::PrefSaving::Working;
};

}  // namespace Script
