#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <memory>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/log.h"
#include "platform/prefs.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
// Only this process uses the file; a short wait covers a stray second connection (a debugger,
// a test) without stalling a frame for long.
constexpr int kBusyTimeoutMs = 200;
// A WAL frame is a page plus its 24-byte header.
constexpr int64_t kWalFrameHeader = 24;

std::string Quoted(std::string_view key) {
  std::string out;
  out.reserve(key.size() + 2);
  out.append("\"").append(key).append("\"");
  return out;
}

const char* KindName(PrefKind kind) { return kind == PrefKind::Int ? "an integer" : "a text"; }

// No room on the disk: SQLite's own verdict, or a write or a map of the shared memory that the
// system refused for want of space.
bool IsDiskFull(int rc, int systemErrno) {
  return (rc & 0xff) == SQLITE_FULL || ((rc & 0xff) == SQLITE_IOERR && systemErrno == ENOSPC);
}

// path as the file part of an SQLite URI.
std::string UriPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789abcdef";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool IsContentError(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a statement to completion and resets it; the bindings stay for the caller to clear.
int StepAll(sqlite3_stmt* stmt) {
  int rc;
  do {
    rc = sqlite3_step(stmt);
  } while (rc == SQLITE_ROW);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// What can be told without SQLite: a file that does not start like a database, or an empty
// database beside a non-empty log. Empty when nothing is wrong (or there is no file).
std::string DamageSeenFromOutside(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    std::uintmax_t walSize = fs::file_size(path + "-wal", ec);
    return !ec && walSize > 0 ? "a log without its database" : "";
  }
  std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return {};  // unreadable: SQLite will say why
  if (size == 0) {
    std::uintmax_t walSize = fs::file_size(path + "-wal", ec);
    return !ec && walSize > 0 ? "an empty database beside a non-empty log" : "";
  }
  static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
  char header[sizeof kMagic] = {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    return "the file does not start with an SQLite header";
  }
  return {};
}

PrefStore*& CurrentStore() {
  static PrefStore* current = nullptr;
  return current;
}

// A connection of its own on a thread of its own that folds the log back into the database when
// the main connection says it has grown past the bound. PASSIVE checkpoints take no lock a writer
// needs, so a Save() never waits for one; the thread touches only its own handle, which the main
// thread opens before the thread starts and closes after it has been joined.
//
// The same thread also syncs the log to the disk about a second after a commit (one sync for
// every commit of that second), so a power cut loses at most the last moment of saves rather
// than everything since the last checkpoint; an fdatasync of the file takes no SQLite lock.
class Checkpointer {
 public:
  Checkpointer(sqlite3* db, std::string path) : db_(db), path_(std::move(path)), wal_(path_ + "-wal") {
    thread_ = std::thread([this] { Run(); });
  }
  ~Checkpointer() {
    {
      std::lock_guard lock(mutex_);
      stop_.store(true);
    }
    signal_.notify_all();
    wake_.release();
    thread_.join();
    sqlite3_close_v2(db_);
  }
  Checkpointer(const Checkpointer&) = delete;
  Checkpointer& operator=(const Checkpointer&) = delete;

  // From the commit hook on the main thread: never blocks, and a request made while one is
  // pending or running adds nothing but one more pass.
  void Request() {
    if (!requested_.exchange(true)) {
      wake_.release();
      signal_.notify_all();  // cuts short the wait before a log sync
    }
  }
  // From the commit hook on the main thread, at every commit: never blocks.
  void NoteCommit() {
    if (!unsynced_.exchange(true)) wake_.release();
  }
  int64_t LogSyncs() const { return syncs_.load(); }

 private:
  void Run() {
    int lastError = SQLITE_OK;
    for (;;) {
      wake_.acquire();
      if (stop_.load()) return;
      if (requested_.exchange(false)) lastError = Passes(lastError);  // a commit from here on asks again
      if (unsynced_.load()) {
        // Gather the commits of the next moment into one sync; a checkpoint asked for meanwhile
        // goes first (it syncs the log itself). Quit does its own checkpoint.
        std::unique_lock lock(mutex_);
        signal_.wait_for(lock, kSyncDelay, [this] { return stop_.load() || requested_.load(); });
        lock.unlock();
        if (stop_.load()) return;
        if (requested_.exchange(false)) lastError = Passes(lastError);
        if (unsynced_.exchange(false)) SyncLog();
      }
    }
  }

  int Passes(int lastError) {
    // Frames committed while a pass runs are left for the next; a few passes catch up once
    // the saves pause.
    for (int pass = 0; pass < 3 && !stop_.load(); ++pass) {
      int logFrames = 0, doneFrames = 0;
      int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &doneFrames);
      if (rc != SQLITE_OK) {
        // Busy: the main connection's own checkpoint holds the log; nothing to say.
        if ((rc & 0xff) != SQLITE_BUSY && rc != lastError) {
          Log::Error("Prefs: background checkpoint of " + Quoted(path_) + " failed: " + sqlite3_errmsg(db_));
        }
        return rc;
      }
      if (doneFrames >= logFrames) break;
    }
    return SQLITE_OK;
  }

  void SyncLog() {
    int fd = ::open(wal_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;  // no log (yet, or any more): nothing unsynced in it
    if (::fdatasync(fd) != 0 && !syncFailed_) {
      syncFailed_ = true;
      Log::Error("Prefs: syncing the log of " + Quoted(path_) + " failed: " + std::strerror(errno));
    }
    ::close(fd);
    syncs_.fetch_add(1);
  }

  static constexpr std::chrono::milliseconds kSyncDelay{1000};
  sqlite3* db_;
  const std::string path_;
  const std::string wal_;  // made once: the thread's syncs allocate nothing
  std::thread thread_;
  std::counting_semaphore<> wake_{0};
  std::mutex mutex_;
  std::condition_variable signal_;
  std::atomic<bool> requested_{false};
  std::atomic<bool> unsynced_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> syncs_{0};
  bool syncFailed_ = false;  // the thread's own: one error line
};

}  // namespace

struct PrefStore::Impl {
  struct Value {
    PrefKind kind = PrefKind::Int;
    int32_t i = 0;
    std::string s;
  };

  bool Open(const std::string& dataDir, const PrefStoreOptions& options);
  void Close();
  void StartCheckpointer();
  static int WalHook(void* self, sqlite3* db, const char* name, int frames);
  void Report(PrefSaveStage stage);
  bool OpenFile(std::string* error, bool* badContent, bool load = true);
  void ReadWithoutWriting(const std::string& dataDir);
  bool Reopen();
  int Write(std::string* step, std::string* message);
  bool FreeRoom();
  void NoteFailure(PrefSaving why, const std::string& line);
  bool RetryPending();
  int Load();
  void CloseDb();
  bool MoveAside(const std::string& reason);
  const Value* Find(std::string_view key, PrefKind want) const;
  void MarkDirty(std::string_view key);
  void SetInt(std::string_view key, int32_t value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  bool Save();
  bool Checkpoint();
  bool Dirty() const { return deleteAll_ || !dirty_.empty(); }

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
  PrefStoreOptions options_;
  std::unique_ptr<Checkpointer> checkpointer_;
  int64_t checkpointFrames_ = 0;  // log frames past which the checkpointer is asked to run
  PrefSaveHook hook_;
  std::vector<PrefChange> changes_;  // the hook's report, reused
  int pageSize_ = 4096;
  bool opened_ = false;  // between Open and Close: a failing save is then one the player loses
  PrefSaving saving_ = PrefSaving::Working;
  int failedSaves_ = 0;  // since saving last worked: told in the line when it works again
  std::chrono::steady_clock::time_point lastTry_{};
};

bool PrefStore::Impl::Open(const std::string& dataDir, const PrefStoreOptions& options) {
  Close();
  options_ = options;
  path_ = (fs::path(dataDir) / kFileName).string();
  opened_ = true;
  saving_ = PrefSaving::Failing;  // until a database is open for writing
  failedSaves_ = 0;
  lastTry_ = std::chrono::steady_clock::now();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::Error("Prefs: cannot create the data folder " + Quoted(dataDir) + ": " + ec.message() +
               "; preferences are kept in memory only");
    return false;
  }
  std::string error;
  bool badContent = false;
  if (std::string damage = DamageSeenFromOutside(path_); !damage.empty()) {
    // Moved aside before SQLite opens it: SQLite would drop a log that has no database.
    if (!MoveAside(damage)) return false;
  }
  if (OpenFile(&error, &badContent)) {
    saving_ = PrefSaving::Working;
    return true;
  }
  if (!badContent) {
    // Locked, unreadable or read-only: the file may be perfectly good, so leave it alone.
    Log::Error("Prefs: cannot open " + Quoted(path_) + " for writing: " + error +
               "; preferences are kept in memory only");
    ReadWithoutWriting(dataDir);
    return false;
  }
  if (!MoveAside(error)) return false;
  if (OpenFile(&error, &badContent)) {
    saving_ = PrefSaving::Working;
    return true;
  }
  Log::Error("Prefs: cannot create a fresh " + Quoted(path_) + ": " + error +
             "; preferences are kept in memory only");
  return false;
}

// The file cannot be opened for writing (a read-only folder, file or disk): the player's
// progress is read as it is, through the log when there is one, rather than replaced by a new
// player's; what the game sets waits in memory. Without the log's shared memory file (gone at a
// clean close, and not to be made in a read-only folder) SQLite reads only an immutable file:
// that file then has no log either.
void PrefStore::Impl::ReadWithoutWriting(const std::string& dataDir) {
  const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
  bool read = false;
  std::string why;
  for (const char* query : {"", "?immutable=1"}) {
    const std::string uri = "file:" + UriPath(path_) + query;
    int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
    if (rc == SQLITE_OK) {
      sqlite3_extended_result_codes(db_, 1);
      rc = Load();
    }
    if (rc != SQLITE_OK && db_ != nullptr) why = sqlite3_errmsg(db_);
    CloseDb();
    if (rc == SQLITE_OK) {
      read = true;
      break;
    }
  }
  const bool writable = ::access(dataDir.c_str(), W_OK) == 0;
  saving_ = read || !writable ? PrefSaving::ReadOnly : PrefSaving::Failing;
  if (read) {
    Log::Error("Prefs: " + Quoted(path_) + " is read as it is (" + std::to_string(values_.size()) +
               " keys); changes are kept in memory until it can be written");
  } else if (!why.empty()) {
    Log::Error("Prefs: " + Quoted(path_) + " cannot be read either: " + why);
  }
}

// A retry of a store whose file could not be opened for writing: opens it without reading it
// again (memory holds the newer values), quietly while it still cannot.
bool PrefStore::Impl::Reopen() {
  if (path_.empty()) return false;
  std::string error;
  bool badContent = false;
  if (!OpenFile(&error, &badContent, false)) return false;
  Log::Info("Prefs: " + Quoted(path_) + " can be written now");
  return true;
}

bool PrefStore::Impl::OpenFile(std::string* error, bool* badContent, bool load) {
  *badContent = false;
  const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
  // code is the SQLite result that failed, or our own verdict on what the file holds.
  auto fail = [&](std::string what, int code, bool sqliteSaid = true) {
    *error = std::move(what);
    if (sqliteSaid && db_ != nullptr) {
      error->append(": ").append(sqlite3_errmsg(db_));
    }
    *badContent = IsContentError(code);
    CloseDb();
    return false;
  };
  if (rc != SQLITE_OK) return fail("open failed", rc);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Until the file has passed the checks, closing must not checkpoint: that would write the log
  // into a damaged file and delete the log.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    return fail("the file is read-only", SQLITE_READONLY, false);
  }

  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  };
  // Runs one fixed statement; the text of its first row's first column goes to *firstRow.
  auto run = [&](const char* sql, std::string* firstRow, int* rows) {
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    int n = 0;
    while (code == SQLITE_OK) {
      int step = sqlite3_step(stmt);
      if (step == SQLITE_DONE) break;
      if (step != SQLITE_ROW) {
        code = step;
        break;
      }
      if (n++ == 0 && firstRow != nullptr) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        *firstRow = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      }
    }
    sqlite3_finalize(stmt);
    if (rows != nullptr) *rows = n;
    return code;
  };

  std::string result;
  int rows = 0;
  // The first read of the file: a foreign or truncated file fails here.
  rc = run("PRAGMA quick_check", &result, &rows);
  if (rc != SQLITE_OK) return fail("quick_check failed", rc);
  if (rows != 1 || result != "ok") {
    return fail("quick_check reports \"" + result + "\"", SQLITE_CORRUPT, false);
  }
  rc = run("PRAGMA journal_mode=WAL", &result, nullptr);
  if (rc != SQLITE_OK) return fail("setting WAL mode failed", rc);
  if (result != "wal")
    return fail("the journal stays in mode \"" + result + "\"", SQLITE_ERROR, false);
  rc = run("PRAGMA synchronous=NORMAL", nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("setting synchronous=NORMAL failed", rc);
  rc = run("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
           nullptr, nullptr);
  if (rc != SQLITE_OK) return fail("creating the table failed", rc);

  struct {
    const char* sql;
    sqlite3_stmt** stmt;
  } statements[] = {
      {"BEGIN IMMEDIATE", &begin_},
      {"COMMIT", &commit_},
      {"ROLLBACK", &rollback_},
      {"INSERT INTO prefs (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
       &upsert_},
      {"DELETE FROM prefs WHERE key = ?1", &delete_},
      {"DELETE FROM prefs", &deleteAllStmt_},
  };
  for (auto& s : statements) {
    rc = prepare(s.sql, s.stmt);
    // A table of the same name with other columns: not our file.
    if (rc != SQLITE_OK) return fail("the prefs table has an unexpected form", SQLITE_CORRUPT);
  }
  rc = load ? Load() : SQLITE_OK;
  if (rc != SQLITE_OK) return fail("reading the values failed", rc);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  // The first pages of a new file, or a log a kill left: folded into the database now, so that
  // it holds every page it has and the checkpoint that frees a full disk need not grow it.
  std::error_code ec;
  if (fs::file_size(path_ + "-wal", ec) > 0 && !ec) {
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  StartCheckpointer();
  return true;
}

void PrefStore::Impl::StartCheckpointer() {
  const int64_t bound = options_.checkpointBytes;
  if (bound <= 0) return;  // SQLite's automatic checkpoints stay on
  sqlite3* own = nullptr;
  const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
  int rc = sqlite3_open_v2(path_.c_str(), &own, SQLITE_OPEN_READWRITE, vfs);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(own, 1);
    // It only checkpoints: PASSIVE never calls a busy handler, and its close leaves the log to
    // the main connection.
    sqlite3_busy_timeout(own, 0);
    sqlite3_db_config(own, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    rc = sqlite3_exec(own, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    Log::Error("Prefs: no background checkpoint for " + Quoted(path_) + " (" +
               (own != nullptr ? sqlite3_errmsg(own) : "out of memory") +
               "); SQLite checkpoints inside saves instead");
    sqlite3_close_v2(own);
    return;  // the main connection keeps SQLite's automatic checkpoints
  }
  int pageSize = 4096;
  {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      pageSize = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  pageSize_ = pageSize;
  checkpointFrames_ = std::max<int64_t>(1, bound / (pageSize + kWalFrameHeader));
  // A log restarted after a checkpoint is cut back to the bound on its first commit.
  std::string limit = "PRAGMA journal_size_limit=" + std::to_string(bound);
  sqlite3_exec(db_, limit.c_str(), nullptr, nullptr, nullptr);
  checkpointer_ = std::make_unique<Checkpointer>(own, path_);
  // Replaces SQLite's automatic checkpoint (itself a WAL hook) with a signal to the thread.
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, &Impl::WalHook, this);
}

int PrefStore::Impl::WalHook(void* self, sqlite3*, const char*, int frames) {
  // Every commit past the bound asks (a flag exchange when a pass is already pending), so the
  // thread keeps passing while saves come back to back and catches up at their first pause.
  auto* impl = static_cast<Impl*>(self);
  if (!impl->checkpointer_) return SQLITE_OK;
  impl->checkpointer_->NoteCommit();
  if (frames >= impl->checkpointFrames_) impl->checkpointer_->Request();
  return SQLITE_OK;
}

int PrefStore::Impl::Load() {
  values_.clear();
  sqlite3_stmt* select = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &select, nullptr);
  while (rc == SQLITE_OK) {
    int step = sqlite3_step(select);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      rc = step;
      break;
    }
    const unsigned char* keyText = sqlite3_column_text(select, 0);
    if (keyText == nullptr) continue;
    std::string key(reinterpret_cast<const char*>(keyText),
                    static_cast<size_t>(sqlite3_column_bytes(select, 0)));
    Value value;
    switch (sqlite3_column_type(select, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(select, 1);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          Log::Error("Prefs: key " + Quoted(key) + " holds " + std::to_string(v) +
                     ", beyond 32 bits; ignored");
          continue;
        }
        value.kind = PrefKind::Int;
        value.i = static_cast<int32_t>(v);
        break;
      }
      case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(select, 1);
        value.kind = PrefKind::Text;
        value.s.assign(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(select, 1)));
        break;
      }
      default:
        Log::Error("Prefs: key " + Quoted(key) + " holds neither an integer nor a text; ignored");
        continue;
    }
    values_.insert_or_assign(std::move(key), std::move(value));
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_OK) values_.clear();
  return rc;
}

void PrefStore::Impl::CloseDb() {
  if (db_ != nullptr) sqlite3_wal_hook(db_, nullptr, nullptr);
  checkpointer_.reset();  // joins the thread and closes its connection
  for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAllStmt_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool PrefStore::Impl::MoveAside(const std::string& reason) {
  std::string aside = path_ + ".corrupt-" + TimeStamp();
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n) {
    aside = path_ + ".corrupt-" + TimeStamp() + "-" + std::to_string(n);
  }
  if (fs::exists(path_, ec)) fs::rename(path_, aside, ec);
  if (ec) {
    Log::Error("Prefs: " + Quoted(path_) + " is not a usable database (" + reason +
               ") and cannot be moved aside: " + ec.message() +
               "; preferences are kept in memory only");
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path_ + suffix, ec)) {
      fs::rename(path_ + suffix, aside + suffix, ec);
      if (ec) {
        Log::Error("Prefs: cannot move " + Quoted(path_ + suffix) + " aside: " + ec.message());
        return false;
      }
    }
  }
  Log::Error("Prefs: " + Quoted(path_) + " is not a usable database (" + reason +
             "); moved aside to " + Quoted(aside) + ", starting with empty preferences");
  return true;
}

void PrefStore::Impl::Close() {
  if (db_ != nullptr) {
    Save();
    // The thread first, so the final checkpoint does not wait for one of its passes.
    sqlite3_wal_hook(db_, nullptr, nullptr);
    checkpointer_.reset();
    Checkpoint();
  }
  CloseDb();
  values_.clear();
  dirty_.clear();
  deleteAll_ = false;
  opened_ = false;
  saving_ = PrefSaving::Working;  // nothing waits any more
  failedSaves_ = 0;
}

const PrefStore::Impl::Value* PrefStore::Impl::Find(std::string_view key, PrefKind want) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  if (it->second.kind != want) {
    Log::Error("Prefs: key " + Quoted(key) + " holds " + KindName(it->second.kind) + ", read as " +
               KindName(want) + ": taken as absent");
    return nullptr;
  }
  return &it->second;
}

bool PrefStore::HasKey(std::string_view key) const {
  return impl_->values_.find(key) != impl_->values_.end();
}

std::optional<PrefKind> PrefStore::KindOf(std::string_view key) const {
  auto it = impl_->values_.find(key);
  if (it == impl_->values_.end()) return std::nullopt;
  return it->second.kind;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t def) const {
  const Impl::Value* v = impl_->Find(key, PrefKind::Int);
  return v != nullptr ? v->i : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
  const Impl::Value* v = impl_->Find(key, PrefKind::Text);
  return v != nullptr ? v->s : std::string(def);
}

void PrefStore::Impl::MarkDirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

void PrefStore::Impl::SetInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Value{}).first;
  } else if (it->second.kind == PrefKind::Int && it->second.i == value) {
    return;  // unchanged: nothing to write
  }
  it->second.kind = PrefKind::Int;
  it->second.i = value;
  it->second.s.clear();
  MarkDirty(key);
}

void PrefStore::Impl::SetString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Value{}).first;
  } else if (it->second.kind == PrefKind::Text && it->second.s == value) {
    return;
  }
  it->second.kind = PrefKind::Text;
  it->second.i = 0;
  it->second.s.assign(value);
  MarkDirty(key);
}

void PrefStore::Impl::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  MarkDirty(key);
}

void PrefStore::DeleteAll() {
  impl_->values_.clear();
  impl_->dirty_.clear();
  impl_->deleteAll_ = true;
}

// One transaction for every pending change, rolled back on failure: the SQLite result, SQLITE_FULL
// for any failure for want of room. *step names what failed when it was one key or the removal of
// every key, *message says why.
int PrefStore::Impl::Write(std::string* step, std::string* message) {
  auto fail = [&](int rc, std::string what) {
    // The message and errno of the failure, not of the rollback.
    *step = std::move(what);
    *message = sqlite3_errmsg(db_);
    const int systemErrno = sqlite3_system_errno(db_);
    if (sqlite3_get_autocommit(db_) == 0) StepAll(rollback_);
    return IsDiskFull(rc, systemErrno) ? SQLITE_FULL : rc;
  };
  int rc = StepAll(begin_);
  if (rc != SQLITE_OK) return fail(rc, {});
  if (deleteAll_ && (rc = StepAll(deleteAllStmt_)) != SQLITE_OK) return fail(rc, "the removal of every key");
  for (const std::string& key : dirty_) {
    auto it = values_.find(key);
    sqlite3_stmt* stmt = it != values_.end() ? upsert_ : delete_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values_.end()) {
      const Value& v = it->second;
      if (v.kind == PrefKind::Int) {
        sqlite3_bind_int(stmt, 2, v.i);
      } else {
        sqlite3_bind_text(stmt, 2, v.s.data(), static_cast<int>(v.s.size()), SQLITE_STATIC);
      }
    }
    rc = StepAll(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_OK) return fail(rc, "key " + Quoted(key));
  }
  rc = StepAll(commit_);
  if (rc != SQLITE_OK) return fail(rc, {});
  return SQLITE_OK;
}

// The disk is full: the log is what grows, so a checkpoint folds it into the database (whose pages
// the saves mostly rewrite) and cuts the file to nothing. From then on the log is checkpointed
// before it reaches half the size that filled the disk. Blocks up to the busy timeout while a
// pass of the checkpoint thread holds the log: on a full disk only, never in steady state.
bool PrefStore::Impl::FreeRoom() {
  std::error_code ec;
  const auto logBytes = static_cast<int64_t>(fs::file_size(path_ + "-wal", ec));
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  for (int waited = 0; (rc & 0xff) == SQLITE_BUSY && waited < kBusyTimeoutMs; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) return false;
  const int64_t frames = ec ? 0 : logBytes / (pageSize_ + kWalFrameHeader);
  if (frames >= 2) {
    const int64_t bound = frames / 2;
    if (checkpointer_) {
      checkpointFrames_ = std::min(checkpointFrames_, bound);
    } else {
      sqlite3_wal_autocheckpoint(db_, static_cast<int>(std::min<int64_t>(bound, 1000)));
    }
  }
  return true;
}

// One line when saving starts failing (or fails for another reason), none for the saves that
// fail after it: on a full disk the log file would take the room the saves need.
void PrefStore::Impl::NoteFailure(PrefSaving why, const std::string& line) {
  ++failedSaves_;
  lastTry_ = std::chrono::steady_clock::now();
  if (saving_ != why) Log::Error(line);
  saving_ = why;
}

bool PrefStore::Impl::Save() {
  if (!Dirty()) return true;
  auto pending = [&] {
    std::string names;
    for (const std::string& key : dirty_) {
      if (!names.empty()) names += ", ";
      names += Quoted(key);
    }
    if (deleteAll_)
      names += names.empty() ? "the removal of every key" : " and the removal of every key";
    return names;
  };
  if (db_ == nullptr && !opened_) {
    // A store that was never opened (or was closed) keeps values in memory by design.
    Log::Error("Prefs: no database is open; " + pending() + " kept in memory only");
    return false;
  }
  if (db_ == nullptr) {
    NoteFailure(saving_ == PrefSaving::ReadOnly ? PrefSaving::ReadOnly : PrefSaving::Failing,
                "Prefs: no database is open for writing; " + pending() + " kept in memory only");
    return false;
  }
  Report(PrefSaveStage::Writing);
  std::string step, message;
  int rc = Write(&step, &message);
  if (rc == SQLITE_FULL && FreeRoom()) rc = Write(&step, &message);
  if (rc != SQLITE_OK) {
    NoteFailure(rc == SQLITE_FULL ? PrefSaving::DiskFull : PrefSaving::Failing,
                "Prefs: cannot save " + (step.empty() ? pending() : step) + ": " + message +
                    "; the values stay in memory until a save can write them");
    Report(PrefSaveStage::Failed);
    return false;
  }
  Report(PrefSaveStage::Committed);
  dirty_.clear();
  deleteAll_ = false;
  if (saving_ != PrefSaving::Working) {
    Log::Info("Prefs: saving works again; the changes of " + std::to_string(failedSaves_) +
              " failed saves are written");
    saving_ = PrefSaving::Working;
    failedSaves_ = 0;
  }
  return true;
}

bool PrefStore::Impl::RetryPending() {
  if (saving_ == PrefSaving::Working) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastTry_ < std::chrono::milliseconds(options_.retryMs)) return false;
  lastTry_ = now;
  if (db_ == nullptr && !Reopen()) return false;
  if (!Dirty()) {
    saving_ = PrefSaving::Working;
    failedSaves_ = 0;
    return true;
  }
  return Save();
}

void PrefStore::Impl::Report(PrefSaveStage stage) {
  if (!hook_) return;
  if (stage == PrefSaveStage::Writing) {
    changes_.clear();
    for (const std::string& key : dirty_) {
      PrefChange change;
      change.key = key;
      auto it = values_.find(key);
      if (it == values_.end()) {
        change.removed = true;
      } else {
        change.kind = it->second.kind;
        change.intValue = it->second.i;
        change.textValue = it->second.s;
      }
      changes_.push_back(change);
    }
  }
  hook_(stage, deleteAll_, changes_);
}

bool PrefStore::Impl::Checkpoint() {
  bool saved = Save();
  if (db_ == nullptr) return false;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // A pass of the checkpoint thread holds the log (SQLite answers busy at once, without the busy
  // handler): wait for it, as long as the busy timeout. Focus loss and quit, not a frame.
  for (int waited = 0; (rc & 0xff) == SQLITE_BUSY && waited < kBusyTimeoutMs; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    Log::Error("Prefs: checkpoint of " + Quoted(path_) + " failed: " + sqlite3_errmsg(db_));
    return false;
  }
  return saved;
}

std::vector<PrefEntry> PrefStore::Entries() const {
  std::vector<PrefEntry> out;
  out.reserve(impl_->values_.size());
  for (const auto& [key, v] : impl_->values_) {
    out.push_back(PrefEntry{key, v.kind, v.i, v.s});
  }
  return out;
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> out;
  out.reserve(impl_->values_.size());
  for (const auto& entry : impl_->values_) out.push_back(entry.first);
  return out;
}

std::string PrefStore::ToJsonText() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, v] : impl_->values_) {
    if (v.kind == PrefKind::Int) {
      out[key] = v.i;
    } else {
      out[key] = v.s;
    }
  }
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() { impl_->Close(); }

bool PrefStore::Open(const std::string& dataDir, const PrefStoreOptions& options) {
  return impl_->Open(dataDir, options);
}
void PrefStore::SetSaveHook(PrefSaveHook hook) { impl_->hook_ = std::move(hook); }

int64_t PrefStore::LogSyncs() const { return impl_->checkpointer_ ? impl_->checkpointer_->LogSyncs() : 0; }
void PrefStore::Close() { impl_->Close(); }
bool PrefStore::IsOpen() const { return impl_->db_ != nullptr; }
const std::string& PrefStore::Path() const { return impl_->path_; }
void PrefStore::SetInt(std::string_view key, int32_t value) { impl_->SetInt(key, value); }
void PrefStore::SetString(std::string_view key, std::string_view value) {
  impl_->SetString(key, value);
}
void PrefStore::DeleteKey(std::string_view key) { impl_->DeleteKey(key); }
bool PrefStore::Save() { return impl_->Save(); }
bool PrefStore::Checkpoint() { return impl_->Checkpoint(); }
bool PrefStore::Dirty() const { return impl_->Dirty(); }
PrefSaving PrefStore::Saving() const { return impl_->saving_; }
bool PrefStore::RetryPending() { return impl_->RetryPending(); }

PrefStore& Prefs() {
  static PrefStore* builtin = new PrefStore;  // never destroyed: usable until the very end
  PrefStore* current = CurrentStore();
  return current != nullptr ? *current : *builtin;
}

PrefStore* SetPrefs(PrefStore* store) {
  PrefStore* previous = CurrentStore();
  CurrentStore() = store;
  return previous;
}

}  // namespace ff
