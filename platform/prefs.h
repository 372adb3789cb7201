#pragma once
// The preference store: text keys holding a 32-bit integer or a text, kept in <dataDir>/prefs.db
// (SQLite, WAL). Reads come from an in-memory copy; Set only marks the key dirty; Save() writes
// every dirty key in one committed transaction, which survives the process being killed the
// moment Save() returns. Checkpoint() additionally syncs the database file itself; call it at an
// orderly quit and when the window loses focus.
//
// Nothing here throws or aborts. A file that is not a readable database is renamed aside
// (prefs.db.corrupt-<time>, never deleted) and the store starts empty; a failed Save() logs the
// keys, keeps the values in memory (still dirty, so the next Save() retries) and returns false.
// Single-threaded: call from the frame loop only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ff {

enum class PrefKind { Int, Text };

struct PrefEntry {
  std::string key;
  PrefKind kind = PrefKind::Int;
  int32_t intValue = 0;   // when kind is Int
  std::string textValue;  // when kind is Text
};

class PrefStore {
 public:
  PrefStore() = default;
  ~PrefStore();  // Close()
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Opens or creates <dataDir>/prefs.db (creating dataDir if needed) and loads every value.
  // False when no database could be had at all; the store then still works, in memory only,
  // and every Save() fails.
  bool Open(const std::string& dataDir);
  // Saves pending changes, checkpoints and closes. The in-memory values are dropped.
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }

  // Whether any value is stored under key, of either kind.
  bool HasKey(std::string_view key) const;
  // A value of the other kind under key reads as absent (def), with a log line naming the key.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the changes since the last successful Save() in one transaction. True when nothing
  // was pending or the commit succeeded.
  bool Save();
  // Save(), then a full checkpoint of the write-ahead log into the synced database file.
  bool Checkpoint();
  bool Dirty() const { return deleteAll_ || !dirty_.empty(); }

  // Every key in key order, with its kind and value.
  std::vector<PrefEntry> Entries() const;
  std::vector<std::string> Keys() const;
  // The whole store as one JSON object, key order: integers as numbers, texts as strings.
  std::string ToJsonText() const;

 private:
  struct Value {
    PrefKind kind = PrefKind::Int;
    int32_t i = 0;
    std::string s;
  };

  bool OpenFile(std::string* error, bool* badContent);
  int Load();
  void CloseDb();
  bool MoveAside(const std::string& reason);
  const Value* Find(std::string_view key, PrefKind want) const;
  void MarkDirty(std::string_view key);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;
  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  bool deleteAll_ = false;
};

// The process's store. The game opens it once at start-up; a test points it at its own store
// and restores the previous one (SetPrefs returns it). nullptr selects the built-in store again.
PrefStore& Prefs();
PrefStore* SetPrefs(PrefStore* store);

}  // namespace ff
