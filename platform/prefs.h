#pragma once
// The preference store: text keys holding a 32-bit integer or a text, kept in <dataDir>/prefs.db
// (SQLite, WAL). Reads come from an in-memory copy; Set only marks the key dirty; Save() writes
// every dirty key in one committed transaction, which survives the process being killed the
// moment Save() returns. Checkpoint() additionally syncs the database file itself; call it at an
// orderly quit and when the window loses focus.
//
// The log is folded back into the database by a second connection on a thread of its own, once
// it grows past PrefStoreOptions::checkpointBytes: SQLite's own automatic checkpoints would run
// inside a commit, on the frame, for milliseconds. That checkpoint never makes a Save() wait.
//
// Nothing here throws or aborts. A file that is not a readable database is renamed aside
// (prefs.db.corrupt-<time>, never deleted) and the store starts empty; a failed Save() logs the
// keys, keeps the values in memory (still dirty, so the next Save() retries) and returns false.
// A full disk first gets room back (the log checkpointed and cut to nothing) and the save tried
// again. While saves fail, Saving() says why (the game tells the player) and RetryPending() writes
// what waits as soon as the disk takes it. A file that can be read but not written (a read-only
// folder) still gives its saved values, and what the game sets waits in memory.
// Single-threaded: call from the main thread only (inside any hook is fine); a store is not
// shared between threads (its checkpoint thread touches only a connection of its own).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ff {

enum class PrefKind { Int, Text };

struct PrefEntry {
  std::string key;
  PrefKind kind = PrefKind::Int;
  int32_t intValue = 0;   // when kind is Int
  std::string textValue;  // when kind is Text
};

/// How a store opens its file. The game uses the defaults; tests and tools change them.
struct PrefStoreOptions {
  /// Name of a registered SQLite VFS both connections go through (a test's power-cut shim);
  /// empty: SQLite's default.
  std::string vfs;
  /// Size of the write-ahead log, in bytes, past which the background connection checkpoints it;
  /// the log file is also cut back to this size when it restarts. The first commit into a
  /// restarted log syncs its header (SQLite's guard against reordered writes), one sync on the
  /// frame per this many bytes of saves: 8 MiB is about 2,000 one-key saves. 0 or less: no
  /// checkpoint thread, SQLite checkpoints inside commits (every 1,000 pages; for comparison).
  int64_t checkpointBytes = 8 << 20;
  /// While saves fail, RetryPending() tries again at most this often (milliseconds; 0: at every
  /// call).
  int retryMs = 2000;
};

/// Whether what the game sets reaches the disk.
enum class PrefSaving {
  Working,   ///< the last save committed, or none has failed since Open
  DiskFull,  ///< no room on the disk, even after the log was cut back; the changes wait in memory
  ReadOnly,  ///< the file or its folder cannot be written: the saved values were read as they are
             ///< and the changes wait in memory
  Failing,   ///< any other failure (no database at all, a lock held by another program)
};

/// One key as a Save() writes it. The views are valid only during the hook's call.
struct PrefChange {
  std::string_view key;
  bool removed = false;  // DeleteKey; kind and values unused
  PrefKind kind = PrefKind::Int;
  int32_t intValue = 0;
  std::string_view textValue;
};

enum class PrefSaveStage {
  Writing,    ///< before the transaction begins
  Committed,  ///< after the commit, before Save() returns true
  Failed,     ///< rolled back: Save() returns false, the keys stay pending
};

/// Sees every Save() that has something to write to an open database, once Writing, then Committed or Failed, with the
/// same changes in key order; removesAll when the save begins with the DeleteAll() wipe. Runs on
/// the thread of Save(); the store must not be used from inside it.
using PrefSaveHook =
    std::function<void(PrefSaveStage stage, bool removesAll, const std::vector<PrefChange>& changes)>;

// Costs: reads and Set* touch only the in-memory copy (a map lookup; GetString copies the text).
// Only Open, Save, Checkpoint and Close reach the disk, and they block the calling thread.
class PrefStore {
 public:
  /// A closed, empty store: it works in memory until Open().
  PrefStore();
  ~PrefStore();  ///< Close()
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  /// Opens or creates <dataDir>/prefs.db (creating dataDir if needed) and loads every value,
  /// replacing what the store held (an open store is closed first, saving it). False when no
  /// database could be opened for writing; the store then still works, in memory only (holding
  /// the saved values when the file could at least be read: Saving() is ReadOnly), and every
  /// Save() fails until RetryPending() can open the file for writing. Reads the whole file and
  /// starts the checkpoint thread: call at start-up, not in a frame.
  bool Open(const std::string& dataDir, const PrefStoreOptions& options = {});
  /// Saves pending changes, joins the checkpoint thread, checkpoints and closes. The in-memory
  /// values are dropped. A closed store may be opened again.
  void Close();
  /// Whether a database is open (Save() can succeed).
  bool IsOpen() const;
  /// <dataDir>/prefs.db of the last Open(), empty before any; owned by the store.
  const std::string& Path() const;

  /// Whether any value is stored under key, of either kind.
  bool HasKey(std::string_view key) const;
  /// The kind of the value under key; nullopt when there is none. Logs nothing.
  std::optional<PrefKind> KindOf(std::string_view key) const;
  /// A value of the other kind under key reads as absent (def), with a log line naming the key.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  /// Changes the in-memory value and marks the key for the next Save(); writing the value a key
  /// already holds marks nothing. No disk access.
  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string_view value);
  /// Removes the key (of either kind) from memory now and from the file at the next Save(); no
  /// effect on an absent key.
  void DeleteKey(std::string_view key);
  /// Removes every key from memory now and from the file at the next Save(); keys set after it
  /// are written by that Save().
  void DeleteAll();

  /// Writes the changes since the last successful Save() in one committed transaction, without
  /// waiting for the disk to sync (about 10 µs for one key on a local disk, p99.9 near 0.1 ms;
  /// see bench/engine/prefs_bench.cpp). What it committed survives the process being killed; a
  /// power loss may take back the saves since the last checkpoint, whole saves only, never half
  /// of one. Never waits for the background checkpoint. Fine inside any hook.
  /// True when nothing was pending or the commit succeeded.
  bool Save();
  /// Save(), then a full checkpoint of the write-ahead log into the synced database file:
  /// milliseconds, as it waits for the disk (and for a pass of the checkpoint thread to end, up
  /// to 200 ms).
  bool Checkpoint();
  /// Whether a change is waiting for Save().
  bool Dirty() const;
  /// Whether saves reach the disk now; anything but Working means the player's latest progress
  /// is only in memory. A field read: poll it every frame.
  PrefSaving Saving() const;
  /// While saving fails: once PrefStoreOptions::retryMs has passed since the last try, tries the
  /// waiting changes again (a store opened read-only first tries to open its file for writing).
  /// Otherwise nothing: no disk access, no allocation. Call it every frame. True when saving
  /// works (now or already).
  bool RetryPending();
  /// Installs (or, with an empty one, removes) the hook every Save() reports to; it stays across
  /// Open and Close. Building its report costs nothing in steady state (the list is reused).
  void SetSaveHook(PrefSaveHook hook);
  /// How many times the store's own thread has synced the write-ahead log to the disk since
  /// Open: about a second after a commit, one sync for all the commits of that second (tests).
  int64_t LogSyncs() const;

  /// Every key in key order, with its kind and value; a copy the caller owns.
  std::vector<PrefEntry> Entries() const;
  /// Every key in key order; a copy the caller owns.
  std::vector<std::string> Keys() const;
  /// The whole store as one JSON object, key order: integers as numbers, texts as strings.
  std::string ToJsonText() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The process's store: the one SetPrefs last selected (its owner keeps it alive while it is
/// selected), else the built-in one, which lives to the end of the process. The game opens it
/// once at start-up; a test points it at its own store and restores the previous one (SetPrefs
/// returns it). nullptr selects the built-in store again. SetPrefs does not take ownership.
/// Main thread only.
PrefStore& Prefs();
PrefStore* SetPrefs(PrefStore* store);

}  // namespace ff
