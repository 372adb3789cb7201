/*
 * Checks what a PrefStore keeps across saves, reopens, damaged files and a killed process, using
 * real SQLite files in a temporary folder. Most tests write through one store, then read back
 * through a second store, or the same one reopened, so the values must come from disk and not from
 * memory. A raw SQLite connection stands in for another process: it sees what is committed, plants
 * rows of odd types and holds the write lock. The damage tests build broken file pairs in a
 * scratch folder, copy them in before Open() and compare the bytes moved aside. Log capture runs
 * around each test, since several outcomes are reported only there.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/prefs.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which the damage tests take to mean "no
// log".
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // The stream closes as the function returns, so the bytes are in the file before a store opens
  // it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files of the folder whose name starts with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the whole name.
    if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
  }
  // Directory order is unspecified. Sorted, a base name comes before the same name with -shm or
  // -wal added, and the damage test relies on that when it takes the first entry.
  std::sort(out.begin(), out.end());
  return out;
}

// A second, raw connection to the same file, as another process would see it.
class RawDb {
 public:
  explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  // sqlite3_close refuses while a statement is still open, so the methods below finalize theirs
  // before returning.
  ~RawDb() { sqlite3_close(db_); }
  bool Run(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The value column of key, as SQLite type and text.
  std::pair<int, std::string> Value(const char* key) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
    // SQLITE_STATIC makes SQLite keep the caller's pointer instead of a copy; that holds because
    // the statement is finalized before this method returns.
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
    // This is what a missing key gives back, so tests compare the type with SQLITE_NULL to say
    // "not in the file".
    std::pair<int, std::string> out{SQLITE_NULL, ""};
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      // The type is read before the text, because asking for text may convert the value and leave
      // its type undefined. An integer row of 42 gives {SQLITE_INTEGER, "42"}.
      out.first = sqlite3_column_type(stmt, 0);
      out.second = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Besides freeing the statement, this ends its read transaction, so the next call sees commits
    // made in between.
    sqlite3_finalize(stmt);
    return out;
  }
  // First column of the first row, or an empty string when the statement yields no row or does not
  // compile.
  std::string Text(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    std::string out;
    if (sqlite3_step(stmt) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Googletest builds a new fixture for every test, so each starts in a folder of its own. Stores
// are locals of the test bodies and are gone before dir_ is destroyed.
class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::StartCapture(); }
  void TearDown() override { Log::StopCapture(); }

  std::string DataDir() const { return dir_.path().string(); }
  std::string DbPath() const { return dir_.File("prefs.db"); }

  test::TempDir dir_;
};

TEST_F(PrefStoreTest, ValuesSurviveReopen) {
  struct Case {
    const char* key;
    bool isInt;
    int32_t i;
    const char* text;
  } cases[] = {
      {"Gem", true, 30, nullptr},
      {"TopRow", true, INT32_MAX, nullptr},
      {"GameLv", true, INT32_MIN, nullptr},
      {"FirstPlay", true, 0, nullptr},
      {"Money", false, 0, "-9223372036854775808"},
      {"BuyCount", false, 0, "3,0,12,"},
      {"QuitDate", false, 0, "12/20/2026 10:00:00 AM"},
      {"Empty", false, 0, ""},
      {"Note", false, 0, "物品栏已满"},
      {"key with spaces, \"quotes\" and ';'", false, 0, "'); DROP TABLE prefs; --"},
  };
  {
    // This store goes out of scope without a Close() call, so the second one below has nothing but
    // the files to read from.
    PrefStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    for (const Case& c : cases) {
      if (c.isInt) {
        store.SetInt(c.key, c.i);
      } else {
        store.SetString(c.key, c.text);
      }
    }
    ASSERT_TRUE(store.Save());
  }
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  // An exact count also shows that the key and text full of quotes and SQL were stored as plain
  // data and added just one row.
  EXPECT_EQ(store.Keys().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(store.HasKey(c.key));
    if (c.isInt) {
      // The default is a value no case stores; with 0, a lost "FirstPlay" would look the same as a
      // stored 0.
      EXPECT_EQ(store.GetInt(c.key, -1), c.i);
    } else {
      // Likewise, "Empty" must come back as "" and not as the default, so an empty text counts as
      // present.
      EXPECT_EQ(store.GetString(c.key, "default"), c.text);
    }
  }
  EXPECT_FALSE(store.HasKey("Cheap"));
  EXPECT_EQ(store.GetInt("Cheap"), 0);
  EXPECT_EQ(store.GetInt("Cheap", 7), 7);
  EXPECT_EQ(store.GetString("MergeBag", "none"), "none");
}

// Covers both ways to overwrite: Gem is replaced after its first value was committed, Money while
// its first value is still pending.
TEST_F(PrefStoreTest, WritingAKeyTwiceKeepsTheSecond) {
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    store.SetInt("Gem", 10);
    ASSERT_TRUE(store.Save());
    store.SetInt("Gem", 25);
    store.SetString("Money", "100");
    store.SetString("Money", "250");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(store.GetInt("Gem"), 25);
  }
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem"), 25);
  EXPECT_EQ(store.GetString("Money"), "250");
  EXPECT_EQ(store.Keys().size(), 2u);
}

TEST_F(PrefStoreTest, SaveIsCommittedWhenItReturns) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("Gem", 42);
  store.SetString("Money", "200");
  // Opened before Save() and kept open, so the same connection sees the key absent first and
  // present afterwards.
  RawDb other(DbPath());
  EXPECT_EQ(other.Value("Gem").first, SQLITE_NULL);  // nothing written before Save
  ASSERT_TRUE(store.Save());
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(other.Value("Gem"), std::make_pair(SQLITE_INTEGER, std::string("42")));
  EXPECT_EQ(other.Value("Money"), std::make_pair(SQLITE_TEXT, std::string("200")));
  EXPECT_EQ(other.Text("PRAGMA journal_mode"), "wal");
}

// A key of the other kind still exists for HasKey(), but the getter returns the caller's default
// and logs the key's name in quotes.
TEST_F(PrefStoreTest, WrongKindReadsAsAbsentAndIsLogged) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetString("Gem", "lots");
  store.SetInt("Money", 5);
  EXPECT_TRUE(store.HasKey("Gem"));
  EXPECT_EQ(store.GetInt("Gem", 3), 3);
  EXPECT_TRUE(Log::Captured("\"Gem\""));
  EXPECT_EQ(store.GetString("Money", "0"), "0");
  EXPECT_TRUE(Log::Captured("\"Money\""));
}

TEST_F(PrefStoreTest, KindComesFromTheStoredSqliteType) {
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(DataDir()));
  }
  {
    // The rows go in with plain SQL, so the store has only the SQLite type of each value to tell
    // its kind from.
    RawDb raw(DbPath());
    ASSERT_TRUE(
        raw.Run("INSERT INTO prefs VALUES ('Gem', '12'), ('TopLv', 4), ('Cheap', 2.5), "
                "('Big', 4294967296), ('Blob', x'00ff')"));
  }
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem", -1), -1);  // text '12' is not the integer 12
  EXPECT_EQ(store.GetString("Gem"), "12");
  EXPECT_EQ(store.GetInt("TopLv"), 4);
  // These fit neither kind: a real, an integer of 2^32, which is beyond int32_t, and a blob. Each
  // is left out of the store with a log line naming it.
  for (const char* ignored : {"Cheap", "Big", "Blob"}) {
    EXPECT_FALSE(store.HasKey(ignored)) << ignored;
    EXPECT_TRUE(Log::Captured(std::string("\"") + ignored + "\"")) << ignored;
  }
}

TEST_F(PrefStoreTest, DeletionsArePersisted) {
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    store.SetInt("A", 1);
    store.SetInt("B", 2);
    store.SetInt("C", 3);
    ASSERT_TRUE(store.Save());
    // B is already a committed row, so this Save() has to remove it from the file and not just
    // drop a pending write.
    store.DeleteKey("B");
    EXPECT_FALSE(store.HasKey("B"));
    ASSERT_TRUE(store.Save());
  }
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"A", "C"}));
    // The wipe must be applied before the writes that follow it; the other way round, D would be
    // lost with A and C.
    store.DeleteAll();
    store.SetInt("D", 4);  // written after the wipe, so it stays
    ASSERT_TRUE(store.Save());
  }
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.Keys(), (std::vector<std::string>{"D"}));
}

TEST_F(PrefStoreTest, WritingTheValueAKeyHoldsMarksNothing) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("Gem", 5);
  store.SetString("Name", "pilot");
  ASSERT_TRUE(store.Save());
  // The cases share one store and run in order, each starting from what the ones before left
  // behind, so moving one can change its expected result.
  struct Case {
    const char* what;
    std::function<void()> set;
    bool dirty;
  } cases[] = {
      {"same integer", [&] { store.SetInt("Gem", 5); }, false},
      {"same text", [&] { store.SetString("Name", "pilot"); }, false},
      {"other integer", [&] { store.SetInt("Gem", 6); }, true},
      {"other text", [&] { store.SetString("Name", "ace"); }, true},
      {"same digits as a text", [&] { store.SetString("Gem", "5"); }, true},
      {"deleting an absent key", [&] { store.DeleteKey("Nothing"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_EQ(store.Dirty(), c.dirty);
    // Saving here clears the flag, so the next case's Dirty() reflects its own call alone.
    ASSERT_TRUE(store.Save());
  }
}

TEST_F(PrefStoreTest, OpeningAgainSavesWhatWasPendingFirst) {
  const std::string other = dir_.File("other");
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("Gem", 7);  // not saved yet
  // Open() on an open store commits the pending Gem to the first folder, then replaces the values
  // in memory with those of the second.
  ASSERT_TRUE(store.Open(other));
  EXPECT_FALSE(store.HasKey("Gem"));
  EXPECT_EQ(store.Path(), other + "/prefs.db");
  EXPECT_EQ(RawDb(DbPath()).Value("Gem").second, "7");
}

TEST_F(PrefStoreTest, EntriesAndJsonListEveryKeyWithItsKind) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetString("Money", "200");
  store.SetInt("Gem", 5);
  std::vector<PrefEntry> entries = store.Entries();
  ASSERT_EQ(entries.size(), 2u);
  // Money was set first, yet Gem is expected first: entries come in key order.
  EXPECT_EQ(entries[0].key, "Gem");
  EXPECT_EQ(entries[0].kind, PrefKind::Int);
  EXPECT_EQ(entries[0].intValue, 5);
  EXPECT_EQ(entries[1].key, "Money");
  EXPECT_EQ(entries[1].kind, PrefKind::Text);
  EXPECT_EQ(entries[1].textValue, "200");
  // Both sides are parsed, so spacing does not matter, while 5 as a number and "200" as a string
  // still must match in type.
  EXPECT_EQ(nlohmann::json::parse(store.ToJsonText()),
            nlohmann::json::parse(R"({"Gem": 5, "Money": "200"})"));
}

TEST_F(PrefStoreTest, FailedSaveKeepsValuesAndRetries) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  {
    RawDb other(DbPath());
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));  // holds the write lock
    store.SetInt("Gem", 77);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(Log::Captured("\"Gem\""));
    EXPECT_EQ(store.GetInt("Gem"), 77);
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(other.Run("ROLLBACK"));
  }
  // No value is set again: the failed save left Gem pending, and this call alone must write it
  // once the lock is gone.
  EXPECT_TRUE(store.Save());
  store.Close();
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem"), 77);
}

TEST_F(PrefStoreTest, UnusableFolderKeepsValuesInMemory) {
  // A plain file sits where the folder should be, so no database can be created beneath that path.
  WriteBytes(dir_.path() / "file", "x");
  PrefStore store;
  EXPECT_FALSE(store.Open(dir_.File("file")));
  EXPECT_TRUE(Log::Captured("ERROR: Prefs:"));
  store.SetInt("Gem", 3);
  EXPECT_EQ(store.GetInt("Gem"), 3);
  EXPECT_FALSE(store.Save());
  // The failed Open() and Save() must leave the file in the way as it was.
  EXPECT_EQ(ReadBytes(dir_.path() / "file"), "x");
}

TEST_F(PrefStoreTest, CheckpointMovesEverythingIntoTheDatabaseFile) {
  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  store.SetInt("Gem", 9);
  // There is no Save() before this, so Checkpoint() has to commit the pending value itself before
  // folding the log.
  EXPECT_TRUE(store.Checkpoint());
  EXPECT_FALSE(store.Dirty());
  // fs::file_size throws for a missing file, so the log must still exist, at zero length, while
  // the store is open.
  EXPECT_EQ(fs::file_size(DbPath() + "-wal"), 0u);  // truncated: all of it is in prefs.db
}

TEST_F(PrefStoreTest, GlobalAccessPointCanBeRedirected) {
  PrefStore mine;
  ASSERT_TRUE(mine.Open(DataDir()));
  PrefStore* previous = SetPrefs(&mine);
  Prefs().SetInt("Gem", 8);
  EXPECT_EQ(mine.GetInt("Gem"), 8);
  // The previous store has to be put back before mine goes out of scope, or the global pointer
  // would dangle.
  EXPECT_EQ(SetPrefs(previous), &mine);
  EXPECT_NE(&Prefs(), &mine);
}

// ---- Damaged files ------------------------------------------------------------------------

// A database of 300 keys, checkpointed, then 50 more saved into its log; both files as bytes.
struct Files {
  // Empty with noDb false means a zero-byte file is written; with noDb true, no database file is
  // written at all.
  std::string db;
  std::string wal;  // empty: no log file
  bool noDb = false;
};

Files RealDatabase(const test::TempDir& scratch) {
  PrefStore store;
  store.Open(scratch.path().string());
  for (int i = 0; i < 300; ++i) {
    store.SetString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
  }
  // Splits the data: the 300 texts are folded into prefs.db here, and the 50 integers saved next
  // go into the log.
  store.Checkpoint();
  for (int i = 0; i < 50; ++i) store.SetInt("late" + std::to_string(i), i);
  store.Save();
  // Both files are read while the store is still open. Closing the last connection makes SQLite
  // fold the log in and delete it, which would leave wal empty.
  return {ReadBytes(scratch.path() / "prefs.db"), ReadBytes(scratch.path() / "prefs.db-wal")};
}

Files Truncated(const test::TempDir& scratch, double keep, bool withWal) {
  Files real = RealDatabase(scratch);
  // Keeps the leading fraction of the bytes. A 48 KB database cut to 0.0005 keeps 24 bytes, less
  // than SQLite's 100-byte header, while 0.5 keeps the header and loses later pages.
  real.db.resize(static_cast<size_t>(static_cast<double>(real.db.size()) * keep));
  if (!withWal) real.wal.clear();
  return real;
}

// The name becomes part of the test's name, so it must be unique and alphanumeric. make is a plain
// function pointer, so the lambdas given for it cannot capture anything.
struct DamageCase {
  const char* name;
  Files (*make)(const test::TempDir& scratch);
};

class PrefStoreDamageTest : public PrefStoreTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefStoreDamageTest, FilesAreMovedAsideUntouchedAndTheStoreStartsFresh) {
  // The sample database is built in a folder of its own, so the tested folder holds just the files
  // written below.
  test::TempDir scratch;
  const Files original = GetParam().make(scratch);
  const bool withWal = !original.wal.empty();
  if (!original.noDb) WriteBytes(DbPath(), original.db);
  if (withWal) WriteBytes(DbPath() + "-wal", original.wal);

  {
    PrefStore store;
    // Open() still succeeds on damaged input, because a new, empty database takes the place of the
    // files moved away.
    ASSERT_TRUE(store.Open(DataDir()));
    EXPECT_TRUE(Log::Captured("moved aside"));
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("Gem", 12);
    ASSERT_TRUE(store.Save());
  }

  // prefs.db.corrupt-<time>, its -wal (and maybe a -shm, only an index of the log) beside it.
  std::vector<fs::path> aside = FilesStartingWith(dir_.path(), "prefs.db.corrupt-");
  ASSERT_FALSE(aside.empty());
  std::string base = aside[0].string();
  // Both possible suffixes, -wal and -shm, are four characters long, so the cut gives the base
  // name whichever of them sorts first.
  if (original.noDb) base.resize(base.size() - 4);  // aside[0] is base + "-wal"
  EXPECT_EQ(fs::exists(base), !original.noDb);
  if (!original.noDb) {
    EXPECT_EQ(ReadBytes(base), original.db);
  }
  if (withWal) {
    EXPECT_EQ(ReadBytes(base + "-wal"), original.wal);
  } else if (fs::exists(base + "-wal")) {
    EXPECT_EQ(fs::file_size(base + "-wal"), 0u);  // made by the attempt to open it
  }

  PrefStore store;
  ASSERT_TRUE(store.Open(DataDir()));
  EXPECT_EQ(store.GetInt("Gem"), 12);
  // The second Open() must accept the fresh database; more files aside would mean it had been
  // taken for damaged too.
  EXPECT_EQ(FilesStartingWith(dir_.path(), "prefs.db.corrupt-").size(), aside.size());
}

std::string Garbage(size_t n) {
  std::string bytes;
  // Gives the same bytes on every run: 0, 138, 25, 163 and so on, repeating after 251.
  for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 7919 % 251));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PrefStoreDamageTest,
    ::testing::Values(DamageCase{"Garbage",
                                 [](const test::TempDir&) {
                                   return Files{Garbage(8192), ""};
                                 }},
                      DamageCase{"LogWithoutDatabase",
                                 [](const test::TempDir& s) {
                                   // The log holds real saves, but there is no database for it to
                                   // belong to.
                                   return Files{"", RealDatabase(s).wal, true};
                                 }},
                      DamageCase{"GarbageWithLog",
                                 [](const test::TempDir&) {
                                   // The text is 30 bytes, too short for a database header, and
                                   // the log is noise as well.
                                   return Files{"This is my save file, honest.\n", Garbage(5000)};
                                 }},
                      DamageCase{"EmptyWithLog",
                                 [](const test::TempDir& s) {
                                   // Unlike LogWithoutDatabase, a zero-byte prefs.db exists.
                                   // SQLite would take such a file for a new database, yet the log
                                   // beside it must be kept.
                                   return Files{"", RealDatabase(s).wal};
                                 }},
                      DamageCase{"TruncatedToHalf",
                                 [](const test::TempDir& s) { return Truncated(s, 0.5, false); }},
                      DamageCase{"TruncatedToHalfWithLog",
                                 [](const test::TempDir& s) { return Truncated(s, 0.5, true); }},
                      DamageCase{
                          "TruncatedInsideTheHeader",
                          [](const test::TempDir& s) { return Truncated(s, 0.0005, false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Killed process -------------------------------------------------------------------------

// A child process saves a value, reports "saved" right after Save() returns and goes on writing
// other keys; the parent kills it outright at once. The acknowledged value must be there.
TEST_F(PrefStoreTest, SavedValueSurvivesSigkill) {
  // All cases use the same folder, so each child opens what the last killed one left. Neighbouring
  // cases differ in both values, so a stale value cannot pass.
  struct Case {
    int32_t gem;
    const char* money;
  } cases[] = {{7, "100"}, {-1, "9223372036854775807"}, {123456, ""}, {0, "0"}, {INT32_MAX, "-5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gem);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // No store is open in the parent at this point; SQLite connections must not be carried across
    // a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      Log::SetStderr(false);
      PrefStore store;
      store.Open(DataDir());
      store.SetInt("Gem", c.gem);
      store.SetString("Money", c.money);
      // Both answers are five characters long, so the parent can read a fixed five bytes either
      // way.
      const char* answer = store.Save() ? "saved" : "fail!";
      if (write(pipeFds[1], answer, 5) != 5) _exit(1);
      // Never ends by itself, so the child cannot fall through into the parent's half of the test,
      // and the kill is likely to land amid further saves.
      for (int32_t n = 0;; ++n) {
        store.SetInt("Noise", n);
        store.Save();
      }
    }
    // With the parent's copy of the write end closed, read() returns 0 if the child dies early
    // instead of blocking forever.
    close(pipeFds[1]);
    char answer[6] = {};
    ssize_t got = read(pipeFds[0], answer, 5);
    // Killed before any assertion on the answer, since a failed ASSERT returns from the test and
    // would leave the child running.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the parent opens
    // the same database.
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    ASSERT_EQ(got, 5);
    ASSERT_STREQ(answer, "saved");
    // Shows that the child was still running when killed, and had not exited or crashed by itself.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    PrefStore store;
    ASSERT_TRUE(store.Open(DataDir()));
    // Neither default occurs in the cases, so a lost key cannot be mistaken for a stored 0 or an
    // empty text.
    EXPECT_EQ(store.GetInt("Gem", -999), c.gem);
    EXPECT_EQ(store.GetString("Money", "absent"), c.money);
    // The log a killed process leaves behind is normal and must be recovered, not treated as
    // damage.
    EXPECT_TRUE(FilesStartingWith(dir_.path(), "prefs.db.corrupt-").empty());
  }
}

}  // namespace
}  // namespace ff
